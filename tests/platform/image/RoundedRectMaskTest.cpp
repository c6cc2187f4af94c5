#include "PictureProbe.h"

#include "platform/image/Coordinates.h"
#include "platform/image/DropShadow.h"
#include "platform/image/RoundedRectMask.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <random>

namespace nembor::image {
namespace {

using probe::pixel;

TEST(RoundedRectMask, CornersTransparentInsideWhite) {
    const QImage mask = roundedRectMask(QSize(120, 80), QRectF(10, 10, 100, 60), 20);
    test::savePicture(mask, "rounded-rect-mask");
    ASSERT_EQ(mask.size(), QSize(120, 80));
    const std::array<int, 4> white{255, 255, 255, 255};
    const std::array<int, 4> clear{0, 0, 0, 0};
    // Rectangle corners lie outside the rounding; edge middles and the centre are full.
    for (const QPoint p : {QPoint(11, 11), QPoint(108, 11), QPoint(11, 68), QPoint(108, 68)})
        EXPECT_EQ(pixel(mask, p.x(), p.y()), clear) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(60, 10), QPoint(60, 69), QPoint(10, 40), QPoint(109, 40), QPoint(60, 40)})
        EXPECT_EQ(pixel(mask, p.x(), p.y()), white) << p.x() << "," << p.y();
    EXPECT_EQ(pixel(mask, 5, 40), clear); // outside the rectangle
    // On the corner arc the edge is anti-aliased: partly covered, still white (colour == alpha).
    const auto edge = pixel(mask, 15, 15);
    EXPECT_GT(edge[3], 0);
    EXPECT_LT(edge[3], 255);
    EXPECT_EQ(edge[0], edge[3]);
}

TEST(RoundedRectMask, RadiusIsBounded) {
    const QSize canvas(40, 40);
    // A negative radius gives square corners.
    EXPECT_EQ(pixel(roundedRectMask(canvas, QRectF(0, 0, 40, 40), -5), 0, 0)[3], 255);
    // A huge radius gives a capsule/circle, not garbage: the corner is clear, the middle full.
    const QImage circle = roundedRectMask(canvas, QRectF(0, 0, 40, 40), 1000);
    EXPECT_EQ(pixel(circle, 1, 1)[3], 0);
    EXPECT_EQ(pixel(circle, 20, 1)[3], 255);
    // Fractional edges give partial coverage; an empty rectangle draws nothing.
    EXPECT_NEAR(pixel(roundedRectMask(canvas, QRectF(0, 0, 10.5, 10), 0), 10, 5)[3], 128, 2);
    EXPECT_EQ(probe::sums(roundedRectMask(canvas, QRectF(5, 5, 0, 10), 2))[3], 0);
}

TEST(RoundedRectMask, BottomLeftGeometryFlipsOnceAtTheCanvas) {
    // A rectangle 10 px above the bottom of a 100 px canvas, 20 px high, lies at rows 70..89.
    const QRectF up(5, 10, 30, 20);
    const QRectF down = flipRect(up, 100);
    EXPECT_EQ(down, QRectF(5, 70, 30, 20));
    EXPECT_EQ(flipRect(down, 100), up);
    EXPECT_EQ(flipPoint(QPointF(3, 25), 100), QPointF(3, 75));
    EXPECT_EQ(flipTransform(100).map(QPointF(3, 25)), QPointF(3, 75));
    EXPECT_EQ(flipTransform(100).mapRect(up), down);
    EXPECT_EQ(outwardRect(QRectF(1.2, 2.7, 3.1, 0.2)), QRect(1, 2, 4, 1));
    // Geometry far past any picture (a cursor drawn a billion times its size) keeps edges whose
    // width and height still fit an int.
    constexpr int reach = 1 << 29;
    EXPECT_EQ(outwardRect(QRectF(-1e12, -3e9, 2e12, 6e9)), QRect(-reach, -reach, 2 * reach, 2 * reach));
    EXPECT_EQ(outwardRect(QRectF(5, 5, 1e300, 2)), QRect(5, 5, reach - 5, 2));
    const QImage mask = roundedRectMask(QSize(40, 100), down, 0);
    EXPECT_EQ(pixel(mask, 10, 75)[3], 255);
    EXPECT_EQ(pixel(mask, 10, 15)[3], 0);
}

TEST(DropShadow, FallsBelowThePictureAndKeepsIt) {
    // A white square on transparency; shadow moved 6 px down, blurred with sigma 3.
    QImage square = transparentPicture(QSize(60, 60));
    QPainter(&square).fillRect(QRect(20, 20, 20, 20), Qt::white);
    const Shadow shadow{Qt::black, 0.6, 3, QPointF(0, 6)};
    const QImage alone = dropShadow(square, shadow, 10);
    ASSERT_EQ(alone.size(), QSize(80, 80));
    // Below the square (in grown coordinates y = 30 + 20 + 3) there is shadow; above it much less.
    EXPECT_GT(pixel(alone, 40, 53)[3], 60);
    EXPECT_LT(pixel(alone, 40, 28)[3], 10);
    EXPECT_EQ(pixel(alone, 40, 53)[0], 0); // black
    // Its total alpha is the square's area times 0.6 times 255 (nothing cut off).
    EXPECT_NEAR(probe::sums(alone)[3], 400 * 0.6 * 255, 400 * 0.6 * 255 * 0.01);

    const QImage both = withDropShadow(square, shadow, 10);
    test::savePicture(both, "drop-shadow");
    EXPECT_EQ(pixel(both, 40, 40), (std::array<int, 4>{255, 255, 255, 255})); // the picture on top
    EXPECT_EQ(pixel(both, 40, 53), pixel(alone, 40, 53));
    // Fractional offsets move the shadow smoothly; no opacity gives no shadow.
    EXPECT_EQ(probe::sums(dropShadow(square, Shadow{Qt::black, 0, 3, {}}, 4))[3], 0);
    const QImage half = dropShadow(square, Shadow{Qt::black, 1, 0, QPointF(0.5, 0)}, 0);
    EXPECT_NEAR(pixel(half, 20, 30)[3], 128, 2);
    EXPECT_EQ(pixel(half, 21, 30)[3], 255);
}

// Cutting only the edge bands gives the very pixels of the whole mask laid over with
// destination-in: screens inside and reaching past the canvas, fractional edges, radii from none
// to a capsule, empty rectangles.
TEST(RoundedRectMask, CutMatchesTheWholeMask) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    const struct {
        QSize canvas;
        QRectF rect;
        double radius;
    } cases[] = {
        {{300, 200}, {0, 0, 300, 200}, 24},           {{300, 200}, {-40.3, -17.6, 412.5, 260.2}, 31.7},
        {{300, 200}, {12.25, 8.5, 250.75, 170.4}, 0}, {{300, 200}, {10, 10, 280, 180}, 0},
        {{120, 90}, {-5.5, 3.2, 60.1, 40.7}, 1000},   {{64, 64}, {3, 3, 0, 10}, 4},
        {{64, 64}, {-200, -200, 100, 100}, 8},        {{1, 1}, {0.2, 0.2, 0.5, 0.5}, 0.1},
    };
    for (const auto& c : cases) {
        QImage picture(c.canvas, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int a = byte(random);
                row[x] = qRgba(byte(random) * a / 255, byte(random) * a / 255, byte(random) * a / 255, a);
            }
        }
        QImage expected = picture.copy();
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, roundedRectMask(c.canvas, c.rect, c.radius));
        }
        cutToRoundedRect(picture, c.rect, c.radius);
        EXPECT_EQ(picture, expected) << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                     << c.rect.height() << " r " << c.radius;
    }
}

} // namespace
} // namespace nembor::image
