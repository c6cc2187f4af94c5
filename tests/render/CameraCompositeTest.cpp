#include "render/CameraComposite.h"

#include "support/TestPaths.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Red left half, blue right half.
QImage camera() {
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    QPainter p(&picture);
    p.fillRect(0, 0, 160, 180, Qt::red);
    return picture;
}

QImage grey() {
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(100, 100, 100));
    return picture;
}

// The bubble: (100, 50, 200, 200) bottom-left, i.e. rows 50 to 250 from the top.
const QRectF bubble(100, 50, 200, 200);

TEST(CameraComposite, MirrorFlipsThePictureInPlace) {
    const QImage plain = CameraComposite::draw(camera(), grey(), {false, CameraShape::square}, bubble, 0,
                                               true, 400, 300, 1, 0);
    EXPECT_EQ(plain.pixelColor(150, 150), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(250, 150), QColor(Qt::blue));
    EXPECT_EQ(plain.pixelColor(50, 150), QColor(100, 100, 100));
    const QImage mirrored =
        CameraComposite::draw(camera(), grey(), {true, CameraShape::square}, bubble, 0, true, 400, 300, 1, 0);
    EXPECT_EQ(mirrored.pixelColor(150, 150), QColor(Qt::blue));
    EXPECT_EQ(mirrored.pixelColor(250, 150), QColor(Qt::red));
}

TEST(CameraComposite, CircleShapeRoundsTheCorners) {
    const QImage circle = CameraComposite::draw(camera(), grey(), {false, CameraShape::circle}, bubble, 0,
                                                true, 400, 300, 1, 0);
    EXPECT_EQ(circle.pixelColor(105, 55), QColor(100, 100, 100));
    EXPECT_EQ(circle.pixelColor(190, 60), QColor(Qt::red));
    // Without the shape flag the given radius holds (0: square corners).
    const QImage square = CameraComposite::draw(camera(), grey(), {false, CameraShape::circle}, bubble, 0,
                                                false, 400, 300, 1, 0);
    EXPECT_EQ(square.pixelColor(105, 55), QColor(Qt::red));
}

TEST(CameraComposite, RimAndFade) {
    // Full decoration: a white rim just outside the bubble (ring width max(0.012 × 200, 2) = 2.4).
    const QImage decorated = CameraComposite::draw(camera(), grey(), {false, CameraShape::square}, bubble, 0,
                                                   false, 400, 300, 1, 1);
    EXPECT_GT(decorated.pixelColor(99, 150).red(), 200);
    EXPECT_GT(decorated.pixelColor(99, 150).blue(), 200);
    test::savePicture(decorated, "camera-bubble-decorated");
    // At opacity 0.5 the bubble is 12.5 % smaller and half transparent.
    const QImage fading = CameraComposite::draw(camera(), grey(), {false, CameraShape::square}, bubble, 0,
                                                false, 400, 300, 0.5, 0);
    EXPECT_EQ(fading.pixelColor(110, 150), QColor(100, 100, 100));
    EXPECT_NEAR(fading.pixelColor(120, 150).red(), (255 + 100) / 2, 2);
    test::savePicture(fading, "camera-bubble-fading");
    // Nothing to draw: the picture below comes back.
    EXPECT_EQ(CameraComposite::draw(QImage(), grey(), {}, bubble, 0, true, 400, 300, 1, 1), grey());
    EXPECT_EQ(CameraComposite::draw(camera(), grey(), {}, QRectF(10, 10, 1, 50), 0, true, 400, 300, 1, 1),
              grey());
}

TEST(CameraComposite, KeptDecorationMatchesAFreshOneAndFramesHandedInStayTheCallers) {
    // The second draw reuses the first's rim and shadow; a moved bubble gets its own.
    const CameraComposite::Look look{false, CameraShape::circle};
    const QImage below = grey();
    const QImage first = CameraComposite::draw(camera(), below, look, bubble, 0, true, 400, 300, 1, 1);
    const QImage again = CameraComposite::draw(camera(), below, look, bubble, 0, true, 400, 300, 1, 1);
    EXPECT_EQ(again, first);
    const QImage moved =
        CameraComposite::draw(camera(), below, look, bubble.translated(40, 0), 0, true, 400, 300, 1, 1);
    EXPECT_EQ(moved.pixelColor(190, 150), QColor(Qt::red));
    EXPECT_NE(moved, first);
    // A frame the caller still holds is left as it was; one handed over is drawn into.
    EXPECT_EQ(below, grey());
    QImage mine = grey();
    const uchar* pixels = mine.constBits();
    const QImage drawn =
        CameraComposite::draw(camera(), std::move(mine), look, bubble, 0, true, 400, 300, 1, 1);
    EXPECT_EQ(drawn.constBits(), pixels);
    EXPECT_EQ(drawn, first);
}

} // namespace
} // namespace nembor
