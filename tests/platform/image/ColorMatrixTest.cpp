#include "PictureProbe.h"

#include "platform/image/ColorMatrix.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

TEST(ColorMatrix, MapsColoursOnStraightValues) {
    // Input pixel: straight (200, 100, 50) at alpha 128, stored premultiplied.
    const QColor straight(200, 100, 50, 128);
    const QImage picture = probe::solid(QSize(4, 2), straight);
    const auto stored = pixel(picture, 0, 0);

    ColorMatrix swap; // red and blue exchanged
    swap.red = {0, 0, 1, 0};
    swap.blue = {1, 0, 0, 0};
    ColorMatrix biased; // red set to full by the bias, alpha raised to full
    biased.red = {0, 0, 0, 0};
    biased.bias = {1, 0, 0, 1};

    struct Case {
        const char* name;
        ColorMatrix matrix;
        std::array<int, 4> expected; // stored (premultiplied)
    };
    const Case cases[] = {
        {"identity", ColorMatrix{}, stored},
        {"alpha halved", ColorMatrix::alphaScaled(0.5), {stored[0] / 2, stored[1] / 2, stored[2] / 2, 64}},
        {"through black", ColorMatrix::allScaled(0.5), {stored[0] / 4, stored[1] / 4, stored[2] / 4, 64}},
        {"black silhouette", ColorMatrix::silhouette(Qt::black, 0.7), {0, 0, 0, 90}},
        {"white silhouette", ColorMatrix::silhouette(Qt::white, 1.0), {128, 128, 128, 128}},
        {"swap", swap, {stored[2], stored[1], stored[0], 128}},
        {"bias", biased, {255, 100, 50, 255}},
        {"grey", ColorMatrix::colorControls(0, 0, 1), {59, 59, 59, 128}},
        {"unchanged controls", ColorMatrix::colorControls(1, 0, 1), stored},
        {"brighter", ColorMatrix::colorControls(1, 0.2, 1), {126, 76, 51, 128}},
        {"no contrast", ColorMatrix::colorControls(1, 0, 0), {64, 64, 64, 128}},
    };
    for (const auto& c : cases) {
        const QImage result = applyColorMatrix(picture, c.matrix);
        ASSERT_EQ(result.size(), picture.size()) << c.name;
        EXPECT_TRUE(probe::near(pixel(result, 3, 1), c.expected, 2)) << c.name;
        EXPECT_TRUE(probe::validPremultiplied(result)) << c.name;
    }
}

TEST(ColorMatrix, TransparentPixelsTakeOnlyTheBias) {
    const QImage empty = transparentPicture(QSize(3, 3));
    EXPECT_EQ(pixel(applyColorMatrix(empty, ColorMatrix::alphaScaled(0.5)), 1, 1),
              (std::array<int, 4>{0, 0, 0, 0}));
    ColorMatrix opaqueBlue;
    opaqueBlue.bias = {0, 0, 1, 1};
    EXPECT_EQ(pixel(applyColorMatrix(empty, opaqueBlue), 1, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(ColorMatrix, SaturationKeepsLuma) {
    // A gradient of hues desaturated keeps each pixel's Rec. 709 luma.
    QImage hues(QSize(96, 16), pictureFormat);
    for (int x = 0; x < 96; ++x)
        for (int y = 0; y < 16; ++y)
            hues.setPixelColor(x, y, QColor::fromHsv(x * 360 / 96, 220, 230));
    const QImage grey = applyColorMatrix(hues, ColorMatrix::colorControls(0, 0, 1));
    test::savePicture(grey, "color-controls-grey");
    for (int x = 0; x < 96; x += 7) {
        const auto in = pixel(hues, x, 0);
        const auto out = pixel(grey, x, 0);
        const double luma = 0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2];
        EXPECT_NEAR(out[0], luma, 1.5);
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[1], out[2]);
    }
}

} // namespace
} // namespace nembor::image
