#include "PictureProbe.h"

#include "platform/image/Compositing.h"
#include "platform/image/MaskBlend.h"
#include "platform/image/RoundedRectMask.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

// A white mask, full on the left half, half-strength in the third quarter, empty on the right.
QImage stepMask(QSize size) {
    QImage mask = transparentPicture(size);
    QPainter painter(&mask);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::white);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() / 4, size.height()), QColor(255, 255, 255, 128));
    return mask;
}

TEST(MaskBlend, ForegroundWhereFullBackgroundWhereEmpty) {
    const QSize size(40, 10);
    const QImage red = probe::solid(size, QColor(255, 0, 0));
    const QImage blue = probe::solid(size, QColor(0, 0, 255));
    const QImage mask = stepMask(size);
    const QImage blended = blendWithMask(red, blue, mask);
    test::savePicture(blended, "blend-with-mask");
    EXPECT_EQ(pixel(blended, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_TRUE(probe::near(pixel(blended, 25, 5), {128, 0, 127, 255}, 1));
    EXPECT_EQ(pixel(blended, 35, 5), (std::array<int, 4>{0, 0, 255, 255}));

    // A grey (8-bit) mask counts by its value; an ARGB mask by alpha for the alpha-mask blend.
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(64);
    EXPECT_TRUE(probe::near(pixel(blendWithMask(red, blue, grey), 3, 3), {64, 0, 191, 255}, 1));
    EXPECT_TRUE(probe::near(pixel(blendWithAlphaMask(red, blue, mask), 25, 5), {128, 0, 127, 255}, 1));
}

TEST(MaskBlend, EmptyPicturesCutOutOrPunchHoles) {
    const QSize size(30, 30);
    const QImage mask = roundedRectMask(size, QRectF(10, 10, 10, 10), 0);
    const QImage veil = probe::solid(size, QColor(0, 0, 0, 153));
    // Empty foreground over a veil: the veil with a clear hole where the mask is full.
    const QImage holed = blendWithMask(QImage(), veil, mask);
    ASSERT_EQ(holed.size(), size);
    EXPECT_EQ(pixel(holed, 15, 15)[3], 0);
    EXPECT_EQ(pixel(holed, 2, 2)[3], 153);
    // Empty background: the foreground cut out along the mask.
    const QImage cut = blendWithMask(probe::solid(size, Qt::green), QImage(), mask);
    EXPECT_EQ(pixel(cut, 15, 15), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(cut, 2, 2)[3], 0);
    // A mask smaller than the pictures counts as empty beyond its edge.
    const QImage small = blendWithMask(probe::solid(size, Qt::green), probe::solid(size, Qt::red),
                                       probe::solid(QSize(10, 10), Qt::white));
    EXPECT_EQ(pixel(small, 5, 5)[1], 255);
    EXPECT_EQ(pixel(small, 20, 20)[0], 255);
}

// Blended frame after frame into one picture: its memory serves again once nobody else holds it; a
// picture someone still holds keeps what it showed.
TEST(MaskBlend, IntoAPictureKeptFromFrameToFrame) {
    const QSize size(40, 10);
    const QImage red = probe::solid(size, QColor(255, 0, 0));
    const QImage blue = probe::solid(size, QColor(0, 0, 255));
    const QImage mask = stepMask(size);
    QImage kept;
    blendWithMask(red, blue, mask, kept);
    EXPECT_EQ(kept, blendWithMask(red, blue, mask));
    const uchar* memory = kept.constBits();

    blendWithMask(blue, red, mask, kept);
    EXPECT_EQ(kept.constBits(), memory);
    EXPECT_EQ(pixel(kept, 5, 5), (std::array<int, 4>{0, 0, 255, 255}));

    const QImage shown = kept; // still on the screen
    blendWithMask(red, blue, mask, kept);
    EXPECT_EQ(pixel(shown, 5, 5), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(kept, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));

    blendWithMask(red, blue, stepMask(QSize(20, 30)), kept); // a new size
    EXPECT_EQ(kept.size(), QSize(40, 30));
    blendWithMask(QImage(), QImage(), QImage(), kept);
    EXPECT_TRUE(kept.isNull());
}

TEST(Compositing, OverAdditionAndMix) {
    const QImage half = probe::solid(QSize(8, 8), QColor(255, 0, 0, 128));
    const QImage blue = probe::solid(QSize(12, 8), QColor(0, 0, 255));
    const QImage over = sourceOver(half, blue);
    ASSERT_EQ(over.size(), QSize(12, 8));
    EXPECT_TRUE(probe::near(pixel(over, 2, 2), {128, 0, 127, 255}, 1));
    EXPECT_EQ(pixel(over, 10, 2), (std::array<int, 4>{0, 0, 255, 255}));

    const QImage sum = addition(half, blue);
    EXPECT_TRUE(probe::near(pixel(sum, 2, 2), {128, 0, 255, 255}, 1));

    for (const double amount : {-1.0, 0.0, 0.25, 1.0, 2.0}) {
        const QImage mixed =
            mix(probe::solid(QSize(4, 4), Qt::white), probe::solid(QSize(4, 4), Qt::black), amount);
        const int expected = static_cast<int>(std::round(255 * std::clamp(amount, 0.0, 1.0)));
        EXPECT_TRUE(probe::near(pixel(mixed, 1, 1), {expected, expected, expected, 255}, 1)) << amount;
    }

    QImage canvas = probe::solid(QSize(10, 10), Qt::black);
    drawOver(canvas, probe::solid(QSize(4, 4), Qt::white), QPoint(8, 8));
    EXPECT_EQ(pixel(canvas, 9, 9)[0], 255);
    EXPECT_EQ(pixel(canvas, 7, 7)[0], 0);
}

} // namespace
} // namespace nembor::image
