#include "render/FrameRenderer.h"

#include "render/FrameStages.h"
#include "render/ScreenScene.h"

#include "platform/image/Scaling.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

QImage solid(int width, int height, QColor color) {
    return test::solidPicture(width, height, color);
}

QImage blueBackground(int width = 640, int height = 360) {
    return solid(width, height, QColor(0, 0, 255));
}

// A plan with a plain style: no shadow, no motion blur, square corners, no cursor.
RenderPlan plainPlan() {
    RenderPlan plan;
    plan.style.padding = 0.1;
    plan.style.cornerRadius = 0;
    plan.style.shadow = 0;
    plan.style.motionBlur = 0;
    plan.style.showCursor = false;
    plan.edits = EditMap(EditList{}, 100, 0, 0);
    plan.cursor.reset();
    return plan;
}

// A zoom by `scale` toward the middle, fully in from 1 s to 99 s.
ZoomSegment heldZoom(double scale) {
    ZoomSegment zoom;
    zoom.zoomInStart = 0;
    zoom.zoomInEnd = 1;
    zoom.zoomOutStart = 99;
    zoom.zoomOutEnd = 100;
    zoom.scale = scale;
    zoom.focus = FocusPoint{0.5, 0.5};
    return zoom;
}

bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

MATCHER_P(IsColor, color, "") {
    return near(arg, color);
}

TEST(ScreenScene, MotionSampleCounts) {
    struct Case {
        int cap;
        double displacement, width, height;
        int expected;
    };
    const Case cases[] = {
        {8, 40, 3840, 2160, 7},                            // 4K: the threshold is 6 px, ⌈40 / 6⌉
        {4, 40, 3840, 2160, 4},                            // the preview's cap
        {8, 3, 1920, 1080, 1},                             // 3 px at 1080p does not blur
        {8, 3.01, 1920, 1080, 2}, {8, 4, 640, 360, 2},     // below 1080 the threshold stays 3 px
        {8, 3, 640, 360, 1},      {1, 100, 1920, 1080, 1}, // a cap below 2 never blurs
        {8, NAN, 1920, 1080, 1},  {8, 1e9, 1920, 1080, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenScene::motionSampleCount(c.cap, c.displacement, c.width, c.height), c.expected)
            << c.cap << " " << c.displacement << " " << c.width << "x" << c.height;
}

TEST(ScreenScene, MotionSampleTimesAreSliceMiddles) {
    EXPECT_EQ(ScreenScene::motionSampleTimes(1, 10, 0.04), std::vector<double>{10});
    EXPECT_EQ(ScreenScene::motionSampleTimes(0, 10, 0.04), std::vector<double>{10});
    const std::vector<double> four = ScreenScene::motionSampleTimes(4, 10, 0.04);
    ASSERT_EQ(four.size(), 4u);
    const double expected[] = {9.985, 9.995, 10.005, 10.015};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(four[std::size_t(i)], expected[i], 1e-12);
}

TEST(ScreenScene, Shutter) {
    EXPECT_DOUBLE_EQ(FrameStages::shutter(1, 1, 60), 1.0 / 60);
    EXPECT_DOUBLE_EQ(FrameStages::shutter(1, 2, 60), 2.0 / 60);   // double speed doubles it
    EXPECT_DOUBLE_EQ(FrameStages::shutter(1, 6, 60), 4.0 / 60);   // capped at 4 ×
    EXPECT_DOUBLE_EQ(FrameStages::shutter(1, 0.5, 60), 1.0 / 60); // slow motion: normal
    EXPECT_DOUBLE_EQ(FrameStages::shutter(0.5, 1, 30), 0.5 / 30);
    EXPECT_DOUBLE_EQ(FrameStages::shutter(2, 1, 60), 1.0 / 60);
    EXPECT_EQ(FrameStages::shutter(-1, 1, 60), 0);
    EXPECT_DOUBLE_EQ(FrameStages::shutter(1, 1, 0), 1.0); // a frame rate below 1 counts as 1
}

TEST(ScreenScene, Projection) {
    ScreenScene::Pose pose;
    pose.zoom = 2;
    pose.focus = QPointF(100, 50);
    pose.transform = QTransform::fromTranslate(-100, -50) * QTransform::fromScale(2, 2) *
                     QTransform::fromTranslate(320, 180);
    pose.distance = 1000;
    // Without tilt: the camera transform.
    EXPECT_EQ(ScreenScene::project(QPointF(110, 60), pose), QPointF(340, 200));

    // Tilted about the vertical axis by 30°: a point 10 px right of the focus (20 px zoomed) is
    // foreshortened and comes nearer: x′ = 20 cos 30°, depth 20 sin 30° = 10, k = 1000 / 990.
    pose.tiltX = 30;
    const QPointF tilted = ScreenScene::project(QPointF(110, 50), pose);
    EXPECT_NEAR(tilted.x(), 320 + 20 * std::cos(M_PI / 6) * 1000 / 990, 1e-9);
    EXPECT_NEAR(tilted.y(), 180, 1e-9);
    // The focus stays where the camera puts it.
    EXPECT_NEAR(ScreenScene::project(pose.focus, pose).x(), 320, 1e-9);

    // Depth reaching the distance: the divisor is held at 1.
    pose.distance = 5;
    EXPECT_NEAR(ScreenScene::project(QPointF(110, 50), pose).x(), 320 + 20 * std::cos(M_PI / 6) * 5, 1e-9);

    // About the horizontal axis: a point above the focus moves away (y shrinks).
    pose.tiltX = 0;
    pose.tiltY = 30;
    pose.distance = 1000;
    const QPointF above = ScreenScene::project(QPointF(100, 60), pose);
    EXPECT_NEAR(above.x(), 320, 1e-9);
    EXPECT_NEAR(above.y(), 180 + 20 * std::cos(M_PI / 6) * 1000 / 1010, 1e-9);

    // Any tilt, however tiny, takes the perspective path, which agrees with the plain transform
    // in the limit.
    pose.tiltY = 1e-9;
    EXPECT_NEAR(ScreenScene::project(QPointF(110, 60), pose).x(), 340, 1e-6);
    EXPECT_NEAR(ScreenScene::project(QPointF(110, 60), pose).y(), 200, 1e-6);
}

TEST(ScreenScene, RoundedMaskAndScaling) {
    const QImage square = ScreenScene::roundedMask(QSizeF(40.5, 20), -5);
    EXPECT_EQ(square.size(), QSize(41, 20));
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
    const QImage round = ScreenScene::roundedMask(QSizeF(40, 20), 8);
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(round.pixel(20, 10)), 255);

    const QImage picture = solid(100, 50, Qt::red);
    EXPECT_EQ(ScreenScene::scaled(picture, 0.8).size(), QSize(80, 40));
    EXPECT_EQ(ScreenScene::scaled(picture, 0.5).size(), QSize(50, 25));
    EXPECT_EQ(ScreenScene::scaled(picture, 2).size(), QSize(200, 100));
    EXPECT_TRUE(ScreenScene::scaled(picture, 0).isNull());
}

// 640 × 360 with padding 0.1: the 16:9 screen is 512 × 288 at (64, 36).
TEST(ScreenScene, FittedInsideThePadding) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    const RenderPlan plan = plainPlan();
    const QImage frame = renderer.scene(solid(320, 180, Qt::red), plan, blueBackground(), 5, 640, 360, 1);
    test::savePicture(frame, "scene-fitted");
    ASSERT_EQ(frame.size(), QSize(640, 360));
    EXPECT_THAT(frame.pixelColor(30, 180), IsColor(QColor(0, 0, 255)));  // left margin
    EXPECT_THAT(frame.pixelColor(320, 20), IsColor(QColor(0, 0, 255)));  // top margin
    EXPECT_THAT(frame.pixelColor(320, 180), IsColor(QColor(255, 0, 0))); // middle
    EXPECT_THAT(frame.pixelColor(66, 38), IsColor(QColor(255, 0, 0)));   // just inside the corner
    EXPECT_THAT(frame.pixelColor(62, 180), IsColor(QColor(0, 0, 255)));  // just outside the left edge
    EXPECT_THAT(frame.pixelColor(578, 180), IsColor(QColor(0, 0, 255))); // just outside the right edge
}

// A screen shown at 0.4 of its recorded size is reduced once per recording frame and kept for the
// frames after it: every frame still shows its own recording frame, a new one of the same size and
// one changed in place alike.
TEST(ScreenScene, AStillScreenShowsEachRecordingFrame) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    const RenderPlan plan = plainPlan();
    const auto middle = [&](const QImage& recording, double time) {
        return renderer.scene(recording, plan, blueBackground(), time, 640, 360, 1).pixelColor(320, 180);
    };
    QImage recording = solid(1280, 720, Qt::red);
    EXPECT_THAT(middle(recording, 5), IsColor(QColor(255, 0, 0)));
    EXPECT_THAT(middle(recording, 5.5), IsColor(QColor(255, 0, 0)));
    EXPECT_THAT(middle(solid(1280, 720, Qt::green), 6), IsColor(QColor(0, 255, 0)));
    recording.fill(Qt::yellow);
    EXPECT_THAT(middle(recording, 6.5), IsColor(QColor(255, 255, 0)));
}

// A background smaller than the frame is stretched over it: the scene is the one drawn over the
// background enlarged first, to its edges (which stay opaque), still or zoomed.
TEST(ScreenScene, SmallBackgroundIsStretchedOverTheFrame) {
    QImage small(160, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            small.setPixelColor(x, y, QColor(x * 255 / 159, y * 255 / 89, 128));
    const QImage full = image::areaResize(small, QSize(640, 360));
    const FrameRenderer& renderer = FrameRenderer::shared();
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        RenderPlan plan = plainPlan();
        if (zoom > 1) plan.camera.segments = {heldZoom(zoom)};
        const QImage red = solid(320, 180, Qt::red);
        const QImage stretched = renderer.scene(red, plan, small, 5, 640, 360, 1);
        const QImage enlarged = renderer.scene(red, plan, full, 5, 640, 360, 1);
        ASSERT_EQ(stretched.size(), QSize(640, 360));
        int worst = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                const QColor a = stretched.pixelColor(x, y), b = enlarged.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            }
        EXPECT_LE(worst, 3);
        for (const QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 359), QPoint(639, 359)})
            EXPECT_EQ(stretched.pixelColor(corner).alpha(), 255);
    }
}

TEST(ScreenScene, InsetSceneKeepsItsCornersTransparent) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    plan.style.cornerRadius = 1; // 0.045 × 288 ≈ 13 px
    const QImage frame = renderer.scene(solid(320, 180, Qt::red), plan, QImage(), 5, 640, 360, 1);
    test::savePicture(frame, "scene-inset-corners");
    EXPECT_EQ(frame.pixelColor(65, 37).alpha(), 0); // in the rounded-off corner
    EXPECT_EQ(frame.pixelColor(20, 20).alpha(), 0); // no background
    EXPECT_THAT(frame.pixelColor(80, 180), IsColor(QColor(255, 0, 0)));
    EXPECT_THAT(frame.pixelColor(320, 38), IsColor(QColor(255, 0, 0)));
}

TEST(ScreenScene, ZoomPushesTheScreenEdgesOffFrame) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    // A red recording with a green left quarter.
    QImage recording = solid(320, 180, Qt::red);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 80; ++x)
            recording.setPixelColor(x, y, Qt::green);
    plan.camera.segments = {heldZoom(2)};
    const QImage zoomed = renderer.scene(recording, plan, blueBackground(), 50, 640, 360, 1);
    test::savePicture(zoomed, "scene-zoomed");
    // Zoom 2 about the middle: the screen is 1024 × 576 centred, so every edge is off-frame and
    // the green quarter reaches from −192 to 64.
    EXPECT_THAT(zoomed.pixelColor(2, 2), IsColor(QColor(0, 255, 0)));
    EXPECT_THAT(zoomed.pixelColor(637, 357), IsColor(QColor(255, 0, 0)));
    EXPECT_THAT(zoomed.pixelColor(60, 180), IsColor(QColor(0, 255, 0)));
    EXPECT_THAT(zoomed.pixelColor(68, 180), IsColor(QColor(255, 0, 0)));
}

TEST(ScreenScene, ShadowDarkensBelowTheScreen) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    plan.style.shadow = 1;
    const QImage white = solid(640, 360, Qt::white);
    const QImage frame = renderer.scene(solid(320, 180, Qt::red), plan, white, 5, 640, 360, 1);
    test::savePicture(frame, "scene-shadow");
    // The screen's bottom edge is row 324; the shadow sits 0.45u (u = 0.035 × 288) lower.
    const int below = frame.pixelColor(320, 330).red();
    const int above = frame.pixelColor(320, 30).red();
    EXPECT_LT(below, 200);
    EXPECT_LT(below, above - 20);
    EXPECT_LT(frame.pixelColor(58, 180).red(), 230);      // beside the screen, too
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(Qt::white)); // far from it none
}

TEST(ScreenScene, TiltTakesThePerspectivePath) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    plan.camera.segments = {heldZoom(1.2)};
    plan.camera.effect = ZoomEffect::tilt;
    plan.camera.strength = 1;
    ASSERT_NE(plan.camera.state(50).tiltX, 0);
    const QImage tilted = renderer.scene(solid(320, 180, Qt::red), plan, blueBackground(), 50, 640, 360, 1);
    plan.camera.effect = ZoomEffect::none;
    const QImage flat = renderer.scene(solid(320, 180, Qt::red), plan, blueBackground(), 50, 640, 360, 1);
    test::savePicture(tilted, "scene-tilted");
    EXPECT_THAT(tilted.pixelColor(320, 180), IsColor(QColor(255, 0, 0)));
    EXPECT_NE(tilted, flat);
    // The screen still covers about the same area.
    int redTilted = 0, redFlat = 0;
    for (int y = 0; y < 360; y += 4)
        for (int x = 0; x < 640; x += 4) {
            redTilted += tilted.pixelColor(x, y).red() > 128;
            redFlat += flat.pixelColor(x, y).red() > 128;
        }
    EXPECT_NEAR(redTilted, redFlat, redFlat * 0.1);
}

TEST(ScreenScene, MotionBlur) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    // Black and white stripes, 16 recording pixels wide.
    QImage recording = solid(320, 180, Qt::white);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            if ((x / 16) % 2) recording.setPixelColor(x, y, Qt::black);
    // A still camera draws one sample: the same picture with or without motion blur.
    const QImage sharp = renderer.scene(recording, plan, blueBackground(), 5, 640, 360, 1);
    plan.style.motionBlur = 1;
    EXPECT_EQ(renderer.scene(recording, plan, blueBackground(), 5, 640, 360, 1), sharp);

    // A fast zoom smears the stripes.
    ZoomSegment fast = heldZoom(3);
    fast.zoomInStart = 5;
    fast.zoomInEnd = 5.3;
    fast.focus = FocusPoint{0.2, 0.5};
    plan.camera.segments = {fast};
    plan.purpose = RenderPlan::Purpose::exportFile;
    const QImage blurred = renderer.scene(recording, plan, blueBackground(), 5.15, 640, 360, 2);
    plan.style.motionBlur = 0;
    const QImage still = renderer.scene(recording, plan, blueBackground(), 5.15, 640, 360, 2);
    test::savePicture(blurred, "scene-motion-blur");
    test::savePicture(still, "scene-motion-still");
    // Grey pixels (neither stripe) along a horizontal line through the middle.
    const auto grey = [](const QImage& frame) {
        int count = 0;
        for (int x = 0; x < 640; ++x) {
            const QColor c = frame.pixelColor(x, 180);
            count += c.red() > 40 && c.red() < 215;
        }
        return count;
    };
    EXPECT_GT(grey(blurred), 2 * grey(still) + 40);
}

TEST(ScreenScene, SpotlightDarkensTheSurroundings) {
    const FrameRenderer& renderer = FrameRenderer::shared();
    RenderPlan plan = plainPlan();
    plan.camera.segments = {heldZoom(1.5)};
    plan.camera.effect = ZoomEffect::spotlight;
    plan.camera.strength = 1;
    ASSERT_GT(plan.camera.state(50).spotlight, 0.001);
    const QImage lit =
        renderer.scene(solid(320, 180, Qt::white), plan, solid(640, 360, Qt::white), 50, 640, 360, 1);
    test::savePicture(lit, "scene-spotlight");
    EXPECT_EQ(lit.pixelColor(320, 180), QColor(Qt::white));
    EXPECT_LT(lit.pixelColor(2, 2).red(), 250);
}

} // namespace
} // namespace nembor
