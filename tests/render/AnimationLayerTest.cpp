#include "render/AnimationLayer.h"
#include "render/CaptureAnimationScene.h"
#include "render/TransitionLayers.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

// A 200 × 100 picture: red left half, blue right half.
QImage testPicture() {
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    QPainter p(&picture);
    p.fillRect(0, 0, 100, 100, Qt::red);
    return picture;
}

QImage drawn(const std::vector<AnimationLayer>& layers, QSize size = {400, 300}, QColor ground = Qt::white) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(ground);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    AnimationLayer::draw(layers, testPicture(), painter, 1);
    return canvas;
}

TEST(AnimationLayer, BitmapContextSize) {
    const auto tiny = makeBitmapContext(0.2, 10, 2);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->image.size(), QSize(1, 20));
    EXPECT_EQ(makeBitmapContext(800, 500, 2)->image.size(), QSize(1600, 1000));
}

TEST(AnimationLayer, PictureOpacityThresholdAndDarkening) {
    AnimationLayer::Picture p;
    p.box = QRectF(50, 50, 200, 100);
    p.opacity = 0.002;
    EXPECT_EQ(drawn({p}).pixel(60, 60), QColor(Qt::white).rgb());
    p.opacity = 0.0021;
    EXPECT_FALSE(AnimationLayer::image(p, testPicture(), QRectF(0, 0, 200, 100), 300) == std::nullopt);
    p.opacity = 0;
    EXPECT_FALSE(AnimationLayer::image(p, testPicture(), QRectF(0, 0, 200, 100), 300));

    // At half opacity, fading through black is darker than fading to transparent.
    p.opacity = 0.5;
    p.darkens = true;
    const QColor dark = drawn({p}).pixelColor(60, 60);
    p.darkens = false;
    const QColor light = drawn({p}).pixelColor(60, 60);
    EXPECT_LT(dark.red(), light.red() - 40);
    EXPECT_NEAR(dark.green(), light.green(), 3);
    EXPECT_NEAR(light.red(), 255, 2);
    EXPECT_NEAR(light.green(), 128, 3);
    // Placed on a canvas, the picture shows its source part where its box is.
    p.opacity = 1;
    p.source = QRectF(0.5, 0, 0.5, 1); // the blue half
    const auto placed = AnimationLayer::image(p, testPicture(), QRectF(0, 0, 200, 100), 300);
    ASSERT_TRUE(placed);
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    placed->drawOver(canvas);
    EXPECT_EQ(canvas.pixelColor(60, 60), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(240, 140), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(30, 30), QColor(Qt::white));
}

TEST(AnimationLayer, TileOutsideThePictureDrawsNothing) {
    const AnimationLayer::Tile outside{QPointF(100, 100), QSizeF(50, 50), 0, QRectF(1.5, 0, 0.5, 1), 1};
    const QImage canvas = drawn({outside});
    EXPECT_EQ(canvas.pixel(100, 100), QColor(Qt::white).rgb());
    const AnimationLayer::Tile inside{QPointF(100, 100), QSizeF(50, 50), 0, QRectF(0, 0, 0.25, 1), 1};
    EXPECT_EQ(drawn({inside}).pixelColor(100, 100), QColor(Qt::red));
}

TEST(AnimationLayer, PhotoBottomMarginIsThickOnlyAboveEightUnits) {
    // Black ground, white card, picture inside: the rows where the picture starts and ends show
    // the margins.
    const auto margins = [](double border) {
        AnimationLayer::Photo photo{QPointF(200, 150), QSizeF(200, 160), 0, 1, border, 0, 0, 1, 1};
        const QImage canvas = drawn({photo}, {400, 300}, Qt::black);
        int top = 0, bottom = 0;
        for (int y = 70; y < 230; ++y)
            if (canvas.pixelColor(200, y) != QColor(Qt::white)) {
                top = y - 70;
                break;
            }
        for (int y = 229; y >= 70; --y)
            if (canvas.pixelColor(200, y) != QColor(Qt::white)) {
                bottom = 229 - y;
                break;
            }
        return std::pair{top, bottom};
    };
    const auto [top14, bottom14] = margins(14);
    EXPECT_NEAR(top14, 14, 1);
    EXPECT_NEAR(bottom14, 14 * 3.2, 1.5);
    const auto [top8, bottom8] = margins(8);
    EXPECT_NEAR(top8, bottom8, 1);
}

TEST(AnimationLayer, HologramShowsOnlyFromItsVisibleLine) {
    AnimationLayer::Hologram h{QRectF(0, 0, 400, 300), 1, std::vector<double>(18, 0.0), 1, 150};
    // One scan line over the whole box: its top third shows, so use many lines to cover rows.
    h.lines = 100;
    const QImage canvas = drawn({h}, {400, 300}, Qt::black);
    int above = 0, below = 0;
    for (int y = 0; y < 300; ++y) {
        const bool lit = canvas.pixelColor(50, y).blue() > 20;
        (y < 150 ? above : below) += lit;
    }
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 30);
    h.visibleFrom = -std::numeric_limits<double>::infinity();
    const QImage all = drawn({h}, {400, 300}, Qt::black);
    int lit = 0;
    for (int y = 0; y < 150; ++y)
        lit += all.pixelColor(50, y).blue() > 20;
    EXPECT_GT(lit, 30);
}

// Every style at five moments, drawn for a person to look at.
// Every style but the standard one (which has no layers of its own) draws the step in flight, and
// the flight moves.
TEST(AnimationLayer, EveryStyleDrawsAMovingStep) {
    const CaptureAnimationScene scene{QRectF(100, 40, 300, 200), QRectF(24, 300 - 24 - 70, 112, 70), 1,
                                      false};
    const QColor backdrop(230, 230, 235);
    for (int s = 0; s <= int(CaptureAnimationStyle::hologram); ++s) {
        const auto style = CaptureAnimationStyle(s);
        QImage strip(5 * 420, 300, QImage::Format_ARGB32_Premultiplied);
        strip.fill(backdrop);
        QPainter painter(&strip);
        for (int k = 0; k < 5; ++k) {
            painter.save();
            painter.setClipRect(k * 420, 0, 420, 300);
            painter.translate(k * 420, 0);
            AnimationLayer::draw(layers(style, scene, k / 4.0 * 0.999 + 0.0005), testPicture(), painter, 1);
            painter.restore();
        }
        painter.end();
        test::savePicture(strip, QStringLiteral("capture-style-%1").arg(s));

        std::vector<QImage> moments;
        for (int k = 0; k < 5; ++k)
            moments.push_back(strip.copy(k * 420, 0, 420, 300));
        QImage empty(420, 300, QImage::Format_ARGB32_Premultiplied);
        empty.fill(backdrop);
        if (style == CaptureAnimationStyle::standard) {
            EXPECT_EQ(moments[1], empty);
            continue;
        }
        EXPECT_NE(moments[1], empty) << "style " << s << " draws something mid-flight";
        EXPECT_NE(moments[0], moments[4]) << "style " << s << " moves";
    }
}

} // namespace
} // namespace nembor

namespace nembor {
namespace {

QImage solid(QSize size, QColor colour, QColor stripe) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    QPainter p(&picture);
    for (int x = 0; x < size.width(); x += 64)
        p.fillRect(x, 0, 32, size.height(), stripe);
    return picture;
}

// Each cut transition at five moments over a 480 × 270 frame, composited layer by layer.
TEST(AnimationLayer, SavesEveryTransition) {
    const QSize size(480, 270);
    const QImage outgoing = solid(size, QColor(220, 120, 50), QColor(240, 200, 90));
    const QImage incoming = solid(size, QColor(40, 90, 170), QColor(70, 140, 210));
    for (CaptureAnimationStyle style :
         {CaptureAnimationStyle::genie, CaptureAnimationStyle::polaroid, CaptureAnimationStyle::shatter,
          CaptureAnimationStyle::flip, CaptureAnimationStyle::shutter, CaptureAnimationStyle::hologram}) {
        QImage strip(5 * size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
        for (int k = 0; k < 5; ++k) {
            QImage canvas = incoming.copy();
            for (const AnimationLayer& layer : transitionLayers(style, size.width(), size.height(), k / 4.0))
                if (const auto placed = AnimationLayer::image(
                        layer, outgoing, QRectF(QPointF(0, 0), QSizeF(size)), size.height()))
                    placed->drawOver(canvas);
            QPainter(&strip).drawImage(k * size.width(), 0, canvas);
        }
        test::savePicture(strip, QStringLiteral("transition-%1").arg(int(style)));
    }
    // At the end of a transition the incoming frame shows unchanged.
    QImage canvas = incoming.copy();
    for (const AnimationLayer& layer :
         transitionLayers(CaptureAnimationStyle::genie, size.width(), size.height(), 1))
        if (const auto placed =
                AnimationLayer::image(layer, outgoing, QRectF(QPointF(0, 0), QSizeF(size)), size.height()))
            placed->drawOver(canvas);
    EXPECT_EQ(canvas, incoming);
}

// Each entrance of a 160 × 90 element at five moments; each ends with the element in its place.
TEST(AnimationLayer, EveryEntranceEndsInPlace) {
    const QSize size(480, 270);
    const QImage element = solid(QSize(160, 90), QColor(250, 250, 250), QColor(255, 80, 60));
    const QRectF finalRect(160, 90, 160, 90);       // top-left canvas pixels
    const QRectF placedAt(160, 270 - 180, 160, 90); // the same, bottom-left
    for (Entrance entrance :
         {Entrance::lift, Entrance::card, Entrance::flip, Entrance::polaroid, Entrance::hologram}) {
        QImage strip(5 * size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
        for (int k = 0; k < 5; ++k) {
            QImage canvas = solid(size, QColor(60, 60, 70), QColor(70, 70, 80));
            for (const AnimationLayer& layer :
                 entranceLayers(entrance, finalRect, size.width(), size.height(), k / 4.0))
                if (const auto placed = AnimationLayer::image(layer, element, placedAt, size.height()))
                    placed->drawOver(canvas);
            QPainter(&strip).drawImage(k * size.width(), 0, canvas);
        }
        test::savePicture(strip, QStringLiteral("entrance-%1").arg(int(entrance)));

        // At the end the element's pixels sit in its final box: a stripe at x 80, a gap at x 40.
        const QImage end = strip.copy(4 * size.width(), 0, size.width(), size.height());
        const auto near = [](QRgb a, QColor b) {
            return std::abs(qRed(a) - b.red()) <= 3 && std::abs(qGreen(a) - b.green()) <= 3 &&
                   std::abs(qBlue(a) - b.blue()) <= 3;
        };
        EXPECT_TRUE(near(end.pixel(160 + 80, 90 + 45), QColor(255, 80, 60))) << "entrance " << int(entrance);
        EXPECT_TRUE(near(end.pixel(160 + 40, 90 + 45), QColor(250, 250, 250)))
            << "entrance " << int(entrance);
        EXPECT_NE(strip.copy(0, 0, size.width(), size.height()), end)
            << "entrance " << int(entrance) << " moves";
    }
}

} // namespace
} // namespace nembor
