#include "PictureProbe.h"

#include "platform/image/Pixellate.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

QImage gradient(QSize size) {
    QImage picture(size, pictureFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2 % 256, y * 3 % 256, 90));
    return picture;
}

TEST(Pixellate, BlocksHoldTheMeanOfTheirPixels) {
    const QImage picture = gradient(QSize(100, 60));
    const QImage blocks = pixellate(picture, 10, QPointF(0, 0));
    test::savePicture(blocks, "pixellate-10");
    // Every pixel of block (2, 1) equals the block's mean: red 2x over x = 20..29, green 3y over y = 10..19.
    for (int y = 10; y < 20; ++y)
        for (int x = 20; x < 30; ++x)
            ASSERT_TRUE(probe::near(pixel(blocks, x, y), {49, 44, 90, 255}, 1)) << x << "," << y;
    EXPECT_NE(pixel(blocks, 29, 10), pixel(blocks, 30, 10)); // a new block starts
}

TEST(Pixellate, GridFollowsTheAnchorAndFractionalSizes) {
    const QImage picture = gradient(QSize(64, 64));
    // Anchored at (5, 7): block edges at x = 5, 13, 21 ... and y = 7, 15, ...
    const QImage anchored = pixellate(picture, 8, QPointF(5, 7));
    EXPECT_EQ(pixel(anchored, 5, 7), pixel(anchored, 12, 14));
    EXPECT_NE(pixel(anchored, 4, 7), pixel(anchored, 5, 7));
    EXPECT_NE(pixel(anchored, 5, 6), pixel(anchored, 5, 7));
    // The edge block left of the anchor holds only pixels 0..4.
    EXPECT_TRUE(probe::near(pixel(anchored, 0, 7), {4, 31, 90, 255}, 1));
    // 23.04-pixel blocks: pixel centres decide, so edges fall at 23 and 46.
    const QImage fractional = pixellate(picture, 23.04);
    EXPECT_EQ(pixel(fractional, 0, 0), pixel(fractional, 22, 22));
    EXPECT_NE(pixel(fractional, 22, 0), pixel(fractional, 23, 0));
    EXPECT_NE(pixel(fractional, 45, 0), pixel(fractional, 46, 0));
    // Below one pixel nothing changes.
    EXPECT_EQ(pixellate(picture, 0.5), picture);
}

} // namespace
} // namespace nembor::image
