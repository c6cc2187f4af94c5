#include "render/BrandFonts.h"
#include "render/LogoRenderer.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(BrandFonts, MissingOrEmptyFamilyGivesTheSystemFontOfTheSizeAndWeight) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const std::optional<QString>& family : {std::optional<QString>(), std::optional<QString>(QString()),
                                                 std::optional<QString>(QStringLiteral("Futura"))}) {
        const QFont font = fontForFamily(family, 37.5, fontWeightSemibold);
        EXPECT_EQ(font.family(), system.family());
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 37.5);
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
}

TEST(BrandFonts, InstalledFamilyIsUsedWithItsWeight) {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont font = fontForFamily(QStringLiteral("Lato"), 20, fontWeightBold);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Lato"));
    EXPECT_NE(QFontInfo(fontForFamily(QStringLiteral("URW Gothic"), 20, 0)).family(), system.family());
    EXPECT_EQ(font.weight(), QFont::Bold);
}

TEST(BrandFonts, EveryOfferedFamilyIsFound) {
    for (const QString& family : offeredFontFamilies())
        EXPECT_TRUE(QFontInfo(fontForFamily(family, 12, fontWeightRegular)).family().startsWith(family))
            << family.toStdString();
}

TEST(BrandFonts, OffersTheInstalledFamiliesInOrder) {
    // The font packages of the dependency script install all eleven.
    EXPECT_EQ(brandFontFamilies(), offeredFontFamilies());
    EXPECT_EQ(offeredFontFamilies().size(), 11);

    QStringList installed = offeredFontFamilies();
    std::reverse(installed.begin(), installed.end());
    installed.removeAll(QStringLiteral("Linux Libertine O"));
    installed.append(QStringLiteral("Some Other Family"));
    const QStringList offered = offeredFamiliesAmong(installed);
    ASSERT_EQ(offered.size(), 10);
    EXPECT_EQ(offered.indexOf(QStringLiteral("Roboto Slab")),
              offered.indexOf(QStringLiteral("EB Garamond")) + 1);
    EXPECT_EQ(offered.front(), QStringLiteral("Lato"));
}

TEST(BrandFonts, APointIsAPixelOnTextPictures) {
    EXPECT_EQ(pointCanvas().logicalDpiY(), 72);
    EXPECT_EQ(newTextPicture(4, 4).logicalDpiX(), 72);
}

QString writeLogo(const QString& folder, int index) {
    QImage picture(8 + index, 6, QImage::Format_ARGB32);
    picture.fill(QColor(10 * index, 100, 200));
    const QString path = folder + QStringLiteral("/logo-%1.png").arg(index);
    picture.save(path);
    return path;
}

TEST(LogoRenderer, ReadsAFileOnceAndServesItFromTheCache) {
    LogoRenderer::cache().clear();
    QTemporaryDir folder;
    const QString path = writeLogo(folder.path(), 0);
    const std::optional<QImage> first = LogoRenderer::image(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(8, 6));
    // The file is gone; the second ask is answered from memory.
    QFile::remove(path);
    const std::optional<QImage> second = LogoRenderer::image(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
}

TEST(LogoRenderer, EmptiesTheCacheWholeWhenItHoldsMoreThanTwenty) {
    LogoRenderer::cache().clear();
    QTemporaryDir folder;
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(LogoRenderer::image(writeLogo(folder.path(), i)));
    EXPECT_EQ(LogoRenderer::cache().count(), 21u);
    ASSERT_TRUE(LogoRenderer::image(writeLogo(folder.path(), 21)));
    EXPECT_EQ(LogoRenderer::cache().count(), 1u);
}

TEST(LogoRenderer, MissingOrUnreadableFileIsAbsentAndNotCached) {
    LogoRenderer::cache().clear();
    QTemporaryDir folder;
    const QString missing = folder.path() + QStringLiteral("/none.png");
    const QString garbage = folder.path() + QStringLiteral("/garbage.png");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(LogoRenderer::image(missing));
        EXPECT_FALSE(LogoRenderer::image(garbage));
    }
    EXPECT_EQ(LogoRenderer::cache().count(), 0u);
    // A file that appears later is read.
    writeLogo(folder.path(), 3);
    QFile::rename(folder.path() + QStringLiteral("/logo-3.png"), missing);
    EXPECT_TRUE(LogoRenderer::image(missing));
}

} // namespace
} // namespace nembor
