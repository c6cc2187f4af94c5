#include "PictureProbe.h"

#include "platform/image/GaussianBlur.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

// A transparent picture with an opaque coloured square in the middle.
QImage squareOnTransparent(int side, int square) {
    QImage picture = transparentPicture(QSize(side, side));
    QPainter painter(&picture);
    painter.fillRect(QRect((side - square) / 2, (side - square) / 2, square, square), QColor(230, 190, 150));
    return picture;
}

TEST(GaussianBlur, SpreadsEnergyAndKeepsItsTotal) {
    // Small sigmas run at full size, large ones on a downscaled copy: both must conserve energy
    // when the result is grown by 3 sigma, spread past the square's edge and stay symmetric.
    struct Case {
        double sigma;
        double tolerance; // relative error of the channel sums
    };
    // The square is as wide as 4 sigma and bright, so that little of the tails is lost to 8-bit
    // rounding.
    for (const Case c : {Case{2.0, 0.005}, Case{5.0, 0.005}, Case{12.0, 0.01}, Case{40.0, 0.01}}) {
        SCOPED_TRACE(c.sigma);
        const int half = static_cast<int>(2 * c.sigma);
        const QImage square = squareOnTransparent(4 * half, 2 * half);
        const int grow = static_cast<int>(std::ceil(3 * c.sigma)) + 2;
        const QImage blurred = gaussianBlur(square, c.sigma, BlurEdges::transparent, grow);
        ASSERT_EQ(blurred.size(), QSize(4 * half + 2 * grow, 4 * half + 2 * grow));
        const auto before = probe::sums(square);
        const auto after = probe::sums(blurred);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(after[i], before[i], before[i] * c.tolerance) << i;
        const int middle = grow + 2 * half;
        EXPECT_LT(pixel(blurred, middle + half - 1, middle)[3], 255); // the square's edge lost some
        EXPECT_GT(pixel(blurred, middle + half + 2, middle)[3], 0);   // energy crossed the edge
        EXPECT_TRUE(probe::near(pixel(blurred, middle - half - 3, middle),
                                pixel(blurred, middle + half + 2, middle), 3));
        EXPECT_TRUE(probe::validPremultiplied(blurred));
        if (c.sigma == 12.0) test::savePicture(blurred, "gaussian-blur-sigma-12");
    }
}

TEST(GaussianBlur, ExtendedEdgesKeepBordersOpaque) {
    const QImage plain = probe::solid(QSize(80, 40), QColor(30, 160, 90));
    for (const double sigma : {3.0, 25.0}) {
        const QImage blurred = gaussianBlur(plain, sigma, BlurEdges::extended);
        ASSERT_EQ(blurred.size(), plain.size());
        for (const QPoint p : {QPoint(0, 0), QPoint(79, 39), QPoint(40, 20)})
            EXPECT_TRUE(probe::near(pixel(blurred, p.x(), p.y()), {30, 160, 90, 255}, 1)) << sigma;
        // With transparent edges the same picture fades at its border.
        const QImage faded = gaussianBlur(plain, sigma, BlurEdges::transparent);
        EXPECT_LT(pixel(faded, 0, 0)[3], 200) << sigma;
    }
}

TEST(GaussianBlur, NoSigmaGivesThePictureGrown) {
    const QImage square = squareOnTransparent(20, 6);
    for (const double sigma : {0.0, -1.0, std::nan("")}) {
        const QImage result = gaussianBlur(square, sigma, BlurEdges::transparent, 3);
        ASSERT_EQ(result.size(), QSize(26, 26));
        EXPECT_EQ(result.copy(3, 3, 20, 20), square);
        EXPECT_EQ(pixel(result, 0, 0)[3], 0);
    }
    EXPECT_TRUE(gaussianBlur(QImage(), 3).isNull());
}

} // namespace
} // namespace nembor::image
