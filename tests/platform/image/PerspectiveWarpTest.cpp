#include "PictureProbe.h"

#include "platform/image/PerspectiveWarp.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

// A grey picture with a differently coloured 8 x 8 patch in each corner.
QImage cornerMarked(QSize size) {
    QImage picture = probe::solid(size, QColor(128, 128, 128));
    QPainter painter(&picture);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(QRect(0, 0, 8, 8), Qt::red);
    painter.fillRect(QRect(w - 8, 0, 8, 8), Qt::green);
    painter.fillRect(QRect(w - 8, h - 8, 8, 8), Qt::blue);
    painter.fillRect(QRect(0, h - 8, 8, 8), Qt::yellow);
    return picture;
}

TEST(PerspectiveWarp, MapsCornersOntoTheQuad) {
    const QImage picture = cornerMarked(QSize(160, 90));
    const Quad quad{{30, 20}, {170, 40}, {150, 130}, {50, 110}};
    const QImage warped = perspectiveWarp(picture, quad, QRect(0, 0, 200, 150));
    test::savePicture(warped, "perspective-warp");
    ASSERT_EQ(warped.size(), QSize(200, 150));
    // Just inside each quad corner lies that corner's patch.
    struct Probe {
        QPointF at;
        QColor color;
    };
    const Probe probes[] = {
        {{33, 23}, Qt::red}, {{166, 43}, Qt::green}, {{147, 127}, Qt::blue}, {{52, 107}, Qt::yellow}};
    for (const auto& p : probes) {
        const auto value = pixel(warped, int(p.at.x()), int(p.at.y()));
        EXPECT_TRUE(probe::near(value, {p.color.red(), p.color.green(), p.color.blue(), 255}, 30))
            << p.at.x() << "," << p.at.y();
    }
    // The quad's middle is the picture's grey; outside the quad nothing is drawn.
    EXPECT_TRUE(probe::near(pixel(warped, 100, 75), {128, 128, 128, 255}, 1));
    EXPECT_EQ(pixel(warped, 5, 5)[3], 0);
    EXPECT_EQ(pixel(warped, 195, 145)[3], 0);
    EXPECT_TRUE(probe::validPremultiplied(warped));
}

TEST(PerspectiveWarp, TargetRectShiftsTheCanvasAndIdentityKeepsPixels) {
    const QImage picture = cornerMarked(QSize(40, 30));
    const Quad same{{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    EXPECT_EQ(perspectiveWarp(picture, same, QRect(0, 0, 40, 30)), picture);
    const Quad moved{{100, 50}, {140, 50}, {140, 80}, {100, 80}};
    EXPECT_EQ(perspectiveWarp(picture, moved, QRect(100, 50, 40, 30)), picture);
}

TEST(PerspectiveWarp, DegenerateQuadsDrawNothing) {
    const QImage picture = cornerMarked(QSize(40, 30));
    const Quad cases[] = {
        {{0, 0}, {40, 0}, {80, 0}, {120, 0}}, // all on one line
        {{0, 0}, {40, 30}, {40, 0}, {0, 30}}, // crossed (a bow tie)
        {{0, 0}, {0, 0}, {40, 30}, {0, 30}},  // two corners in one place
        {{0, 0}, {40, 0}, {40, std::nan("")}, {0, 30}},
    };
    for (const auto& quad : cases) {
        const QImage warped = perspectiveWarp(picture, quad, QRect(0, 0, 50, 40));
        ASSERT_EQ(warped.size(), QSize(50, 40));
        EXPECT_EQ(probe::sums(warped)[3], 0);
    }
}

} // namespace
} // namespace nembor::image
