#include "PictureProbe.h"

#include "platform/image/AreaAverage.h"
#include "platform/image/Crop.h"
#include "platform/image/ZoomBlur.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nembor::image {
namespace {

using probe::pixel;

// Black on the left half, white on the right.
QImage halves(QSize size) {
    QImage picture = probe::solid(size, Qt::black);
    QPainter(&picture).fillRect(QRect(size.width() / 2, 0, size.width() / 2, size.height()), Qt::white);
    return picture;
}

TEST(AreaAverage, MeanOfTheAreaAsOnePremultipliedPixel) {
    const QImage picture = halves(QSize(100, 50));
    const AverageColor whole = areaAverage(picture);
    EXPECT_NEAR(whole.red, 0.5, 1e-9);
    EXPECT_NEAR(whole.alpha, 1.0, 1e-9);
    EXPECT_NEAR(areaAverage(picture, QRect(50, 0, 50, 50)).green, 1.0, 1e-9);
    EXPECT_NEAR(areaAverage(picture, QRect(25, 0, 50, 50)).blue, 0.5, 1e-9);
    // Cut to the picture; nothing on it gives zeros.
    EXPECT_NEAR(areaAverage(picture, QRect(90, 0, 100, 50)).red, 1.0, 1e-9);
    EXPECT_EQ(areaAverage(picture, QRect(200, 0, 10, 10)).alpha, 0.0);
    // Transparent areas pull alpha down with the colours (premultiplied).
    const AverageColor faded = areaAverage(probe::solid(QSize(4, 4), QColor(255, 255, 255, 0)));
    EXPECT_EQ(faded.alpha, 0.0);
}

TEST(Crop, OutsideIsTransparentOrTheEdgeRepeated) {
    const QImage picture = halves(QSize(20, 10));
    const QImage plain = cropped(picture, QRect(15, -5, 10, 10));
    ASSERT_EQ(plain.size(), QSize(10, 10));
    EXPECT_EQ(pixel(plain, 0, 7), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(plain, 0, 2)[3], 0); // above the picture
    EXPECT_EQ(pixel(plain, 8, 7)[3], 0); // right of it
    const QImage extended = croppedExtended(picture, QRect(-5, -5, 30, 20));
    ASSERT_EQ(extended.size(), QSize(30, 20));
    EXPECT_EQ(pixel(extended, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(extended, 29, 19), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(croppedExtended(picture, QRect(2, 2, 5, 5)), picture.copy(2, 2, 5, 5));
}

TEST(Crop, ExtendedTakesTheNearestPixelInsideEverywhere) {
    QImage picture(7, 5, pictureFormat);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, qRgba(30 * x, 40 * y, 100, 255));
    // Past each edge, both sides, corners, and wholly outside on every side.
    for (const QRect rect : {QRect(-3, 1, 6, 3), QRect(4, -2, 6, 9), QRect(-2, -2, 11, 9), QRect(-9, 0, 4, 2),
                             QRect(9, 3, 3, 4), QRect(2, 7, 3, 2)}) {
        const QImage extended = croppedExtended(picture, rect);
        ASSERT_EQ(extended.size(), rect.size());
        int wrong = 0;
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x)
                if (extended.pixel(x, y) !=
                    picture.pixel(std::clamp(rect.x() + x, 0, 6), std::clamp(rect.y() + y, 0, 4)))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << rect.x() << "," << rect.y() << " " << rect.width() << "×" << rect.height();
    }
}

TEST(ZoomBlur, StreaksTowardTheCentreAndKeepsItSharp) {
    // A white ring on black: as in a zoom toward the centre, the ring smears outward (each pixel
    // gathers what lies nearer the centre), not inward; the centre and a plain picture stay.
    QImage ring = probe::solid(QSize(200, 200), Qt::black);
    {
        QPainter painter(&ring);
        painter.setPen(QPen(Qt::white, 4));
        painter.drawEllipse(QPointF(100, 100), 80, 80);
    }
    const QImage blurred = zoomBlur(ring, QPointF(100, 100), 20);
    test::savePicture(blurred, "zoom-blur");
    EXPECT_EQ(pixel(blurred, 100, 100), pixel(ring, 100, 100));
    EXPECT_GT(pixel(blurred, 100, 12)[0], 40);  // outside the ring: streaks reach here
    EXPECT_LT(pixel(blurred, 100, 30)[0], 10);  // inside the ring: nothing
    EXPECT_LT(pixel(blurred, 100, 20)[0], 200); // the ring itself is spread out
    const QImage plain = probe::solid(QSize(50, 40), QColor(10, 200, 30));
    EXPECT_TRUE(probe::near(pixel(zoomBlur(plain, QPointF(5, 5), 30), 45, 35), {10, 200, 30, 255}, 1));
    EXPECT_EQ(zoomBlur(ring, QPointF(100, 100), 0), ring);
}

} // namespace
} // namespace nembor::image
