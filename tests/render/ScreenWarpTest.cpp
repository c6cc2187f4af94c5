// The one-pass warp the screen scene draws the recording with (image::drawWarped), checked against
// what the painter draws.

#include "platform/image/PerspectiveWarp.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/RoundedRectMask.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace nembor {
namespace {

// An opaque picture with detail at every scale: stripes, a checkerboard and a gradient.
QImage pattern(int w, int h) {
    QImage picture(w, h, image::pictureFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = (x / 3) % 2 ? 230 : 20;
            const int g = ((x / 8) + (y / 8)) % 2 ? 200 : 40;
            const int b = (255 * y) / std::max(1, h - 1);
            picture.setPixel(x, y, qRgba(r, g, b, 255));
        }
    return picture;
}

// The largest difference of any channel between two same-sized pictures, over `area`.
int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(ScreenWarp, MatchesThePainterInsideThePicture) {
    const QImage picture = pattern(120, 80);
    struct Case {
        const char* name;
        QTransform toCanvas;
        int tolerance;
    };
    // The picture's corners pulled into a trapezoid, as a tilted screen shows it.
    QTransform tilted;
    const QPolygonF from(QRectF(0, 0, 120, 80));
    const QPolygonF to{QPointF(40, 30), QPointF(200, 20), QPointF(215, 170), QPointF(30, 150)};
    EXPECT_TRUE(QTransform::quadToQuad(QPolygonF{from[0], from[1], from[2], from[3]}, to, tilted));
    const Case cases[] = {
        {"whole pixels", QTransform::fromTranslate(30, 20), 0},
        {"enlarged and turned", QTransform().translate(100, 10).rotate(12).scale(1.3, 1.3), 10},
        {"reduced", QTransform().translate(50.25, 40.6).scale(0.7, 0.55), 12},
        {"tilted", tilted, 12},
    };
    for (const Case& c : cases) {
        QImage canvas(260, 200, image::pictureFormat);
        canvas.fill(Qt::transparent);
        QImage expected = canvas;
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(c.toCanvas);
            painter.drawImage(0, 0, picture);
        }
        std::vector<std::uint32_t> scratch;
        image::drawWarped(canvas, picture, c.toCanvas, canvas.rect(), {}, scratch);
        // Well inside the picture, where neither draws an edge.
        const QRect inside =
            c.toCanvas.mapRect(QRectF(picture.rect()).adjusted(4, 4, -4, -4)).toAlignedRect();
        int worst = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPointF at = c.toCanvas.inverted().map(QPointF(x + 0.5, y + 0.5));
                if (!QRectF(picture.rect()).adjusted(2, 2, -2, -2).contains(at)) continue;
                worst = std::max(worst, largestDifference(canvas, expected, QRect(x, y, 1, 1)));
            }
        EXPECT_LE(worst, c.tolerance) << c.name;
        // Far outside the picture the canvas is left as it was.
        EXPECT_EQ(canvas.pixel(259, 199), 0u) << c.name;
    }
}

TEST(ScreenWarp, BlendsOverTheCanvasAndCutsRoundedCorners) {
    const QImage picture = pattern(100, 60);
    QImage canvas(140, 100, image::pictureFormat);
    canvas.fill(QColor(10, 90, 160));
    std::vector<std::uint32_t> scratch(7); // too small for the target: it grows
    const image::RoundedCorners corners{QRectF(0, 0, 100, 60), 16};
    image::drawWarped(canvas, picture, QTransform::fromTranslate(20, 20), QRect(0, 0, 140, 100), corners,
                      scratch);

    QImage expected(140, 100, image::pictureFormat);
    expected.fill(QColor(10, 90, 160));
    QImage rounded = picture.copy();
    {
        QPainter painter(&rounded);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, image::roundedRectMask(picture.size(), QRectF(0, 0, 100, 60), 16));
    }
    {
        QPainter painter(&expected);
        painter.drawImage(20, 20, rounded);
    }
    // Half a pixel over, each pixel is the mean of two of the picture's.
    QImage moved(140, 100, image::pictureFormat);
    moved.fill(Qt::transparent);
    image::drawWarped(moved, picture, QTransform::fromTranslate(20.5, 20), moved.rect(), {}, scratch);
    for (int x : {30, 31, 32, 33}) {
        const QRgb a = picture.pixel(x - 21, 10), b = picture.pixel(x - 20, 10), m = moved.pixel(x, 30);
        EXPECT_NEAR(qRed(m), (qRed(a) + qRed(b)) / 2.0, 5) << x;
    }

    // The arcs' anti-aliasing may differ by a little; everything else is the same.
    EXPECT_LE(largestDifference(canvas, expected, canvas.rect()), 40);
    EXPECT_EQ(canvas.pixel(20, 20), expected.pixel(20, 20));   // cut away: the canvas shows
    EXPECT_EQ(canvas.pixel(119, 79), expected.pixel(119, 79)); // likewise at the far corner
    EXPECT_EQ(canvas.pixel(70, 50), picture.pixel(50, 30));    // inside: the picture
    EXPECT_EQ(canvas.pixel(5, 5), QColor(10, 90, 160).rgba()); // outside: untouched
}

} // namespace
} // namespace nembor
