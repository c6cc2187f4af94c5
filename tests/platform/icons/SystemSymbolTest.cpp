#include "platform/icons/SystemSymbol.h"

#include <QImage>
#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(SystemSymbol, NamesMapToFreedesktopIconsAndUnknownNamesPassThrough) {
    EXPECT_EQ(freedesktopIconName(QStringLiteral("chevron.right")), QStringLiteral("go-next-symbolic"));
    EXPECT_EQ(freedesktopIconName(QStringLiteral("folder")), QStringLiteral("folder-symbolic"));
    EXPECT_EQ(freedesktopIconName(QStringLiteral("document-save")), QStringLiteral("document-save"));
}

TEST(SystemSymbol, DrawsInOneColourAtTheAskedSize) {
    for (const char* name :
         {"chevron.left", "chevron.right", "gearshape", "arrow.up.right", "record.circle.fill",
          "pause.circle.fill", "pause.fill", "stop.fill", "plus.viewfinder"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(hasOwnSymbolDrawing(symbol)) << name;
        const QColor colour(0xA8, 0x52, 0x13);
        const QPixmap picture = symbolPixmap(symbol, 14, colour, 2.0);
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(14, 14));
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 250) continue;
                ++drawn;
                EXPECT_EQ(pixel.rgb(), colour.rgb()) << name << " at " << x << "," << y;
            }
        EXPECT_GT(drawn, 4) << name;
    }
}

TEST(SystemSymbol, RecordCircleIsARingWithADotAndItsFillIsADisc) {
    useAdwaitaIconTheme(); // as the application does: the theme's record icon is a disc
    const auto alphaAt = [](const QString& symbol, double x) {
        const QImage image = symbolPixmap(symbol, 32, Qt::black).toImage();
        return qAlpha(image.pixel(int(x * 32), 16));
    };
    // Across the middle: the ring, the gap between ring and dot, the dot.
    EXPECT_GT(alphaAt(u"record.circle"_qs, 0.12), 128);
    EXPECT_LT(alphaAt(u"record.circle"_qs, 0.2), 32);
    EXPECT_GT(alphaAt(u"record.circle"_qs, 0.5), 128);
    EXPECT_GT(alphaAt(u"record.circle.fill"_qs, 0.2), 128);
}

TEST(SystemSymbol, ASymbolNobodyDrawsGivesNoPicture) {
    EXPECT_TRUE(symbolPixmap(QStringLiteral("no.such.symbol.anywhere"), 14, Qt::black).isNull());
    EXPECT_TRUE(symbolPixmap(QStringLiteral("chevron.left"), 0, Qt::black).isNull());
}

} // namespace
} // namespace nembor
