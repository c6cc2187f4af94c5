// The library cards' pictures come only from a package's own "thumbnail.jpg".

#include "home/LibraryThumbnails.h"

#include "LibraryFixture.h"
#include "support/PersonsFolder.h"
#include "support/WindowTesting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// A thumbnail that is a link to a picture of the person's, or a drawing that names one, shows
// nothing, and the person's pictures are never read.
TEST(LibraryThumbnails, APictureThroughALinkOrADrawingNamingOneIsNotShown) {
    test::PersonsFolder person;
    QImage holiday(64, 40, QImage::Format_RGB32);
    holiday.fill(Qt::red);
    ASSERT_TRUE(holiday.save(person.filePath(QStringLiteral("holiday.png"))));
    person.add(QStringLiteral("Pictures/beach.png"), QByteArray());
    ASSERT_TRUE(holiday.save(person.filePath(QStringLiteral("Pictures/beach.png"))));

    QTemporaryDir library;
    const QDir root(library.path());
    const QString own =
        test::writeProjectPackage(library.path(), QStringLiteral("Own"), QDateTime::currentDateTimeUtc(), 10,
                                  QStringLiteral("Display"));
    ASSERT_TRUE(test::writeThumbnail(own, Qt::blue));
    const QString linked =
        test::writeProjectPackage(library.path(), QStringLiteral("Linked"), QDateTime::currentDateTimeUtc(),
                                  10, QStringLiteral("Display"));
    ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("holiday.png")),
                            QDir(linked).filePath(QStringLiteral("thumbnail.jpg"))));
    const QString drawn =
        test::writeProjectPackage(library.path(), QStringLiteral("Drawn"), QDateTime::currentDateTimeUtc(),
                                  10, QStringLiteral("Display"));
    ASSERT_TRUE(test::writeBytes(
        QDir(drawn).filePath(QStringLiteral("thumbnail.jpg")),
        QByteArray(
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="40"><image width="64" height="40" href=")svg") +
            QFile::encodeName(person.filePath(QStringLiteral("Pictures/beach.png"))) +
            QByteArray("\"/></svg>")));
    person.settle();

    LibraryThumbnails thumbnails(QSize(320, 200));
    const auto shown = [&](const QString& package) {
        const QString path = QDir(package).filePath(QStringLiteral("thumbnail.jpg"));
        std::optional<QImage> image;
        EXPECT_TRUE(test::waitUntil([&] { return (image = thumbnails.thumbnail(path)).has_value(); }));
        return image && !image->isNull();
    };
    EXPECT_TRUE(shown(own));
    EXPECT_FALSE(shown(linked));
    EXPECT_FALSE(shown(drawn));
    EXPECT_EQ(person.touched(), "");
}

} // namespace
} // namespace nembor
