#include "guides/GuidePackage.h"
#include "guides/GuideFixture.h"

#include "platform/image/ImageFiles.h"
#include "support/PersonsFolder.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using test::GuideFixture;

QStringList filesIn(const QString& folder) {
    return test::entriesIn(folder);
}

TEST(GuidePackage, LayoutSaveAndLoad) {
    GuideFixture fixture;
    EXPECT_TRUE(fixture.folder.startsWith(fixture.staging));
    EXPECT_TRUE(fixture.folder.endsWith(QStringLiteral(".kavrelguide")));
    EXPECT_EQ(QFileInfo(fixture.folder).completeBaseName(),
              QFileInfo(fixture.folder).completeBaseName().toUpper())
        << "named by an upper-case UUID";
    EXPECT_EQ(filesIn(fixture.folder), (QStringList{"Assets", "Images", "guide.json"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^logo-[0-9A-F]{8}\\.png$"))
                    .match(*fixture.guide.branding.logo)
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}\\.png$"))
                    .match(*fixture.guide.steps[0].image)
                    .hasMatch());

    const auto loaded = loadGuide(fixture.folder);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message.toStdString();
    Guide expected = fixture.guide;
    expected.created = wholeSecondUtc(expected.created);
    EXPECT_EQ(*loaded, expected);

    // A save that cannot encode leaves the file as it was.
    const QByteArray before = test::fileBytes(fixture.folder + QStringLiteral("/guide.json"));
    Guide broken = fixture.guide;
    broken.steps[0].videoTime = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(saveGuide(broken, fixture.folder).has_value());
    EXPECT_EQ(test::fileBytes(fixture.folder + QStringLiteral("/guide.json")), before);

    QFile newer(fixture.folder + QStringLiteral("/guide.json"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    newer.write(R"({"version": 3})");
    newer.close();
    EXPECT_EQ(loadGuide(fixture.folder).error().guideError, GuideError(GuideError::newerVersion));
}

TEST(GuidePackage, PicturesAndLogo) {
    GuideFixture fixture;
    const QImage picture = test::solidPicture(40, 30, Qt::blue);
    const QString a = storeStepPicture(picture, fixture.folder).value();
    const QString b = storeStepPicture(picture, fixture.folder).value();
    EXPECT_NE(a, b);
    EXPECT_EQ(QImage(fixture.folder + QStringLiteral("/Images/") + a).size(), QSize(40, 30));

    const QString big = fixture.temporary.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(test::solidPicture(4000, 3000, Qt::red).save(big));
    const QString logo = storeGuideLogo(big, fixture.folder).value();
    EXPECT_EQ(QImage(fixture.folder + QStringLiteral("/Assets/") + logo).size(), QSize(1200, 900));

    const QString text = fixture.temporary.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (const QString& unreadable : {text, fixture.temporary.filePath(QStringLiteral("missing.png"))}) {
        const auto failed = storeGuideLogo(unreadable, fixture.folder);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message, "The picture could not be read.");
    }
    EXPECT_FALSE(guideImagePath(fixture.folder, QStringLiteral("../guide.json")).has_value());
    EXPECT_FALSE(guideAssetPath(fixture.folder, QStringLiteral("/etc/passwd")).has_value());

    // A stored picture is found; a link in the package to a picture elsewhere is not followed.
    EXPECT_EQ(guideImagePath(fixture.folder, a), fixture.folder + QStringLiteral("/Images/") + a);
    ASSERT_TRUE(QFile::link(big, fixture.folder + QStringLiteral("/Images/linked.png")));
    ASSERT_TRUE(QFile::link(big, fixture.folder + QStringLiteral("/Assets/linked.png")));
    EXPECT_FALSE(guideImagePath(fixture.folder, QStringLiteral("linked.png")).has_value());
    EXPECT_FALSE(guideAssetPath(fixture.folder, QStringLiteral("linked.png")).has_value());
}

TEST(GuidePackage, ThumbnailFollowsTheFirstStepWithAPicture) {
    GuideFixture fixture;
    Guide guide = fixture.guide;
    GuideStep bare;
    guide.steps.insert(guide.steps.begin(), {bare, bare});
    const QString thumbnail = fixture.folder + QStringLiteral("/thumbnail.jpg");
    QFile stale(fixture.folder + QStringLiteral("/.thumbnail.jpg.partial"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // Left by a write killed an hour ago.
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    ASSERT_TRUE(
        stale.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    stale.close();

    writeGuideThumbnail(guide, fixture.folder);
    const QImage written(thumbnail);
    EXPECT_EQ(written.size(), QSize(640, 400)) << "the third step's 1600 x 1000 picture";
    EXPECT_FALSE(QFile::exists(stale.fileName()));

    ASSERT_TRUE(QFile::remove(fixture.imagePath(0)));
    writeGuideThumbnail(guide, fixture.folder);
    EXPECT_FALSE(QFile::exists(thumbnail)) << "only the first picture is tried";
}

TEST(GuidePackage, UnusedFilesAreRemoved) {
    GuideFixture fixture;
    Guide guide = fixture.guide;
    duplicateStep(guide.steps, guide.steps[0].id);
    guide.steps.erase(guide.steps.begin()); // the duplicate still uses the first picture
    const QString dropped = *guide.steps[2].image;
    guide.steps.erase(guide.steps.begin() + 2);
    guide.branding.logo.reset();
    QFile partial(fixture.folder + QStringLiteral("/Images/.X.png.partial"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();

    removeUnusedGuideFiles(fixture.folder, guide);
    QStringList expected{*guide.steps[0].image, *guide.steps[1].image};
    expected.sort();
    EXPECT_EQ(filesIn(fixture.folder + QStringLiteral("/Images")), expected);
    EXPECT_FALSE(expected.contains(dropped));
    EXPECT_EQ(filesIn(fixture.folder + QStringLiteral("/Assets")), QStringList{});
}

// A guide received from someone may link its files and folders out of the package: every write
// replaces the link or refuses, and nothing outside is written or removed.
TEST(GuidePackage, WritesNeverFollowALinkOutOfThePackage) {
    GuideFixture fixture;
    const QString outside = fixture.temporary.filePath(QStringLiteral("Outside"));
    const QString notes = outside + QStringLiteral("/notes.txt");
    ASSERT_TRUE(QDir().mkpath(outside));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's notes");
    }
    const QDir package(fixture.folder);
    for (const char* name : {"guide.json", "thumbnail.jpg"}) {
        QFile::remove(package.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(QFile::link(notes, package.filePath(QString::fromLatin1(name))));
    }
    ASSERT_TRUE(saveGuide(fixture.guide, fixture.folder).has_value());
    writeGuideThumbnail(fixture.guide, fixture.folder);
    for (const char* name : {"guide.json", "thumbnail.jpg"})
        EXPECT_FALSE(QFileInfo(package.filePath(QString::fromLatin1(name))).isSymLink()) << name;
    EXPECT_EQ(loadGuide(fixture.folder).value().title, fixture.guide.title);

    // Picture folders that lead out: nothing is stored through them, nothing in them is removed.
    for (const QString& folder : {QStringLiteral("Images"), QStringLiteral("Assets")}) {
        ASSERT_TRUE(QDir(package.filePath(folder)).removeRecursively());
        ASSERT_TRUE(QFile::link(outside, package.filePath(folder)));
    }
    EXPECT_FALSE(storeStepPicture(test::solidPicture(40, 30, Qt::red), fixture.folder).has_value());
    const QString logoFile = fixture.temporary.filePath(QStringLiteral("chosen-logo.png"));
    EXPECT_FALSE(storeGuideLogo(logoFile, fixture.folder).has_value());
    removeUnusedGuideFiles(fixture.folder, Guide{});
    EXPECT_EQ(filesIn(outside), QStringList{QStringLiteral("notes.txt")});
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's notes"));
}

// A guide folder that is itself a link (a project's "Guide" leading to a folder of the person's),
// or whose picture folders or files are links: nothing in the person's folder is read, written or
// removed, and reading the guide says why.
TEST(GuidePackage, NothingIsFollowedThroughALinkedFolderOrFile) {
    GuideFixture fixture;
    test::PersonsFolder person;
    const QString firstPicture = fixture.imagePath(0);
    person.add(QStringLiteral("Images/holiday.png"), test::fileBytes(firstPicture));
    person.add(QStringLiteral("Assets/letterhead.jpg"), "letterhead");
    person.add(QStringLiteral("keep.txt"), "keep");
    person.add(QStringLiteral("guide.json"), *encodeGuide(fixture.guide));
    const QString linked = fixture.temporary.filePath(QStringLiteral("Demo.kavrelnembor/Guide"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).absolutePath()));
    ASSERT_TRUE(QFile::link(person.path(), linked));

    // The package's own folder, with its step picture and guide file linked to the person's.
    const QDir own(fixture.folder);
    ASSERT_TRUE(QFile::remove(own.filePath(QStringLiteral("guide.json"))));
    ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("guide.json")),
                            own.filePath(QStringLiteral("guide.json"))));
    ASSERT_TRUE(QFile::remove(firstPicture));
    ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("Images/holiday.png")), firstPicture));
    person.settle();

    const auto loaded = loadGuide(linked);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().message.contains(QStringLiteral("link")))
        << loaded.error().message.toStdString();
    const auto ownLoaded = loadGuide(fixture.folder);
    ASSERT_FALSE(ownLoaded.has_value());
    EXPECT_TRUE(ownLoaded.error().message.contains(QStringLiteral("link")));

    EXPECT_FALSE(saveGuide(fixture.guide, linked).has_value());
    EXPECT_FALSE(storeStepPicture(test::solidPicture(40, 30, Qt::red), linked).has_value());
    EXPECT_FALSE(guideImagePath(linked, QStringLiteral("holiday.png")));
    EXPECT_FALSE(guideImagePath(fixture.folder, *fixture.guide.steps[0].image));
    writeGuideThumbnail(fixture.guide, linked);
    removeUnusedGuideFiles(linked, Guide{});
    writeGuideThumbnail(fixture.guide, fixture.folder); // its first picture is the linked one
    EXPECT_EQ(person.touched(), "");
    EXPECT_FALSE(QFileInfo::exists(own.filePath(QStringLiteral("thumbnail.jpg"))));
}

TEST(PictureFiles, LoadedUprightAndNeverLarger) {
    QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(test::solidPicture(4000, 3000, Qt::gray).save(path));
    EXPECT_EQ(loadImageFile(path, 1200)->size(), QSize(1200, 900));
    EXPECT_EQ(loadImageFile(path, 0)->size(), QSize(4000, 3000));
    EXPECT_EQ(loadImageFile(path, 6144)->size(), QSize(4000, 3000));
    EXPECT_FALSE(loadImageFile(temporary.filePath(QStringLiteral("none.png")), 100).has_value());
    const auto png = pngData(test::solidPicture(3, 2, Qt::red));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(3, 2));
}

} // namespace
} // namespace nembor
