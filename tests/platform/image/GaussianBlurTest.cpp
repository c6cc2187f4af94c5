#include "PictureProbe.h"

#include "platform/image/GaussianBlur.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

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

// Random premultiplied pixels: alpha anywhere in 0..255, each colour anywhere up to it, with a
// share of fully opaque and fully transparent ones.
QImage randomPicture(int width, int height, std::mt19937& random) {
    QImage picture(width, height, pictureFormat);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int kind = level(random) % 8;
            const int a = kind == 0 ? 0 : kind == 1 ? 255 : level(random);
            const auto upTo = [&] { return a == 0 ? 0 : level(random) % (a + 1); };
            line[x] = qRgba(upTo(), upTo(), upTo(), a);
        }
    }
    return picture;
}

// The largest difference of any channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = a.constScanLine(y);
        const auto* q = b.constScanLine(y);
        for (int i = 0; i < 4 * a.width(); ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

TEST(GaussianBlur, SmallSigmasMatchOpenCVWithinOneLevel) {
    // Our own separable blur against OpenCV's filter on random pictures: sizes smaller than the
    // kernel and widths off the vector step, both edge modes, grown or not. The plain and AVX2
    // code must agree exactly, and the result must stay premultiplied.
    std::mt19937 random(7);
    const QSize sizes[] = {{1, 1}, {2, 7}, {7, 2}, {13, 5}, {37, 29}, {130, 81}};
    const double sigmas[] = {0.05, 0.1, 0.3, 0.6, 1.0, 1.5, 2.2, 3.0};
    for (const QSize size : sizes) {
        const QImage picture = randomPicture(size.width(), size.height(), random);
        for (const double sigma : sigmas)
            for (const BlurEdges edges : {BlurEdges::transparent, BlurEdges::extended})
                for (const int grow : {0, 5}) {
                    SCOPED_TRACE(testing::Message()
                                 << size.width() << "x" << size.height() << " sigma " << sigma << " extended "
                                 << (edges == BlurEdges::extended) << " grow " << grow);
                    const QImage expected =
                        detail::gaussianBlurBy(detail::BlurPath::library, picture, sigma, edges, grow);
                    const QImage plain =
                        detail::gaussianBlurBy(detail::BlurPath::plain, picture, sigma, edges, grow);
                    const QImage vector =
                        detail::gaussianBlurBy(detail::BlurPath::vector, picture, sigma, edges, grow);
                    ASSERT_EQ(plain.size(), expected.size());
                    ASSERT_EQ(vector.size(), expected.size());
                    EXPECT_LE(largestDifference(plain, expected), 1);
                    // Without AVX2 the vector path is OpenCV's.
                    EXPECT_LE(largestDifference(plain, vector), __builtin_cpu_supports("avx2") ? 0 : 1);
                    EXPECT_TRUE(probe::validPremultiplied(vector));
                }
    }
}

TEST(GaussianBlur, IntoReusesAFittingPicture) {
    std::mt19937 random(11);
    const QImage picture = randomPicture(50, 30, random);
    for (const double sigma : {1.5, 8.0}) {
        SCOPED_TRACE(sigma);
        const QImage expected = gaussianBlur(picture, sigma, BlurEdges::extended, 2);

        QImage into(54, 34, pictureFormat);
        const uchar* memory = into.constBits();
        gaussianBlur(picture, sigma, into, BlurEdges::extended, 2);
        EXPECT_EQ(into.constBits(), memory);
        EXPECT_EQ(into, expected);

        // A picture of another size or format is replaced.
        QImage wrong(54, 34, QImage::Format_RGB32);
        gaussianBlur(picture, sigma, wrong, BlurEdges::extended, 2);
        EXPECT_EQ(wrong.format(), pictureFormat);
        EXPECT_EQ(wrong, expected);

        // Pixels shared with another picture stay with it.
        const QImage kept = into.copy();
        const QImage sharer = into;
        gaussianBlur(picture.mirrored(), sigma, into, BlurEdges::extended, 2);
        EXPECT_EQ(sharer, kept);
        EXPECT_NE(into, kept);

        // The picture blurred into itself, at its own size and grown.
        for (const int grow : {0, 3}) {
            QImage self = picture;
            self.detach();
            gaussianBlur(self, sigma, self, BlurEdges::transparent, grow);
            EXPECT_EQ(self, gaussianBlur(picture, sigma, BlurEdges::transparent, grow)) << grow;
        }
    }
    QImage into(4, 4, pictureFormat);
    gaussianBlur(QImage(), 2, into);
    EXPECT_TRUE(into.isNull());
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
