#include "render/CameraTrack.h"

#include "model/Easing.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

constexpr double eps = 1e-9;

// Zooms in over 1–2 s, holds to 4 s, zooms out by 5 s.
ZoomSegment segment(FocusPoint focus, double scale = 2) {
    ZoomSegment s;
    s.zoomInStart = 1;
    s.zoomInEnd = 2;
    s.zoomOutStart = 4;
    s.zoomOutEnd = 5;
    s.scale = scale;
    s.focus = focus;
    return s;
}

void expectState(const CameraState& s, const CameraState& e) {
    EXPECT_NEAR(s.zoom, e.zoom, eps);
    EXPECT_NEAR(s.centerX, e.centerX, eps);
    EXPECT_NEAR(s.centerY, e.centerY, eps);
    EXPECT_NEAR(s.tiltX, e.tiltX, eps);
    EXPECT_NEAR(s.tiltY, e.tiltY, eps);
    EXPECT_NEAR(s.swing, e.swing, eps);
    EXPECT_NEAR(s.spotlight, e.spotlight, eps);
}

TEST(CameraTrack, AutomaticScaleOfOutputShapes) {
    const auto screenHeight = [](double w, double h) {
        return CameraTrack::screenLayout(w, h, 1920, 1080, 0.1).screen.height();
    };
    EXPECT_FALSE(Framing::automaticScale(screenHeight(1920, 1080), 1920, 1080).has_value());
    EXPECT_NEAR(*Framing::automaticScale(screenHeight(1080, 1920), 1080, 1920),
                0.55 * 1920 / (864 * 9.0 / 16), eps);
    EXPECT_NEAR(*Framing::automaticScale(screenHeight(1080, 1080), 1080, 1080), 0.8 * 1080 / 486, eps);
    // A very wide recording in a tall output: at most 2.6.
    const double wide = CameraTrack::screenLayout(1080, 1920, 3840, 400, 0.1).screen.height();
    EXPECT_EQ(*Framing::automaticScale(wide, 1080, 1920), 2.6);
    // A screen that already fills enough of the height, or no screen at all: no framing.
    EXPECT_FALSE(Framing::automaticScale(1100, 1080, 1920).has_value());
    EXPECT_FALSE(Framing::automaticScale(0, 1080, 1920).has_value());
}

TEST(CameraTrack, StateWithoutSegmentsOrOutsideThem) {
    CameraTrack track;
    expectState(track.state(3), CameraState{1, 0.5, 0.5, 0, 0, 0, 0});
    track.segments = {segment({0.2, 0.3})};
    track.effect = ZoomEffect::spotlight;
    track.strength = 1;
    for (double t : {0.0, 1.0, 5.0, 6.0}) {
        EXPECT_EQ(track.activeSegment(t), nullptr) << t;
        expectState(track.state(t), CameraState{});
    }
    expectState(track.state(3), CameraState{2, 0.2, 0.3, 0, 0, 0, 0.7});
}

TEST(CameraTrack, ActiveSegmentIsFoundAmongMany) {
    CameraTrack track;
    for (int i = 0; i < 10; ++i) {
        ZoomSegment s = segment({0.5, 0.5});
        s.zoomInStart += 10 * i;
        s.zoomInEnd += 10 * i;
        s.zoomOutStart += 10 * i;
        s.zoomOutEnd += 10 * i;
        track.segments.push_back(s);
    }
    EXPECT_EQ(track.activeSegment(31), nullptr);
    EXPECT_EQ(track.activeSegment(31.5), &track.segments[3]);
    EXPECT_EQ(track.activeSegment(34.99), &track.segments[3]);
    EXPECT_EQ(track.activeSegment(35), nullptr);
    EXPECT_EQ(track.activeSegment(94.5), &track.segments[9]);
}

TEST(CameraTrack, EffectsWhileZoomed) {
    const double halfIn = bezierEase(0.5, 0.45, 0, 0.15, 1);
    struct Case {
        const char* name;
        ZoomEffect effect;
        double strength;
        FocusPoint focus;
        double t;
        CameraState expected;
    };
    const Case cases[] = {
        {"none", ZoomEffect::none, 1, {0.8, 0.3}, 3, {2, 0.8, 0.3, 0, 0, 0, 0}},
        // At the middle of the frame the tilt goes along (0.8, 0.6): 0.45 × 25 × 0.45 degrees.
        {"tilt at the middle", ZoomEffect::tilt, 1, {0.5, 0.5}, 3, {2, 0.5, 0.5, 4.05, 3.0375, 0, 0}},
        // Far from the middle the tilt is at full strength; in the middle of the ramp it peaks.
        {"tilt far, held", ZoomEffect::tilt, 1, {1, 0.5}, 3, {2, 1, 0.5, 11.25, 0, 0, 0}},
        {"tilt far, moving",
         ZoomEffect::tilt,
         0.5,
         {0.5, 0},
         1.5,
         {std::pow(2, halfIn), 0.5, 0, 0, -12.5 * (0.45 * halfIn + 0.55), 0, 0}},
        {"swing zooming in",
         ZoomEffect::swing,
         1,
         {0.6, 0.5},
         1.5,
         {std::pow(2, halfIn), 0.6, 0.5, 0, 0, -6, 0}},
        {"swing zooming out left",
         ZoomEffect::swing,
         0,
         {0.4, 0.5},
         4.5,
         {std::pow(2, 0.5), 0.4, 0.5, 0, 0, -1.5, 0}},
        {"drift at the zoom-out start",
         ZoomEffect::drift,
         1,
         {0.5, 0.5},
         4,
         {2 * (1 + 0.12 * smootherstep(0.75)), 0.5, 0.5, 0, 0, 0, 0}},
        {"spotlight held", ZoomEffect::spotlight, 0.5, {0.5, 0.5}, 3, {2, 0.5, 0.5, 0, 0, 0, 0.45}},
        {"strength held within 0–1", ZoomEffect::spotlight, 3, {0.5, 0.5}, 3, {2, 0.5, 0.5, 0, 0, 0, 0.7}},
        {"spotlight half in",
         ZoomEffect::spotlight,
         0,
         {0.5, 0.5},
         1.5,
         {std::pow(2, halfIn), 0.5, 0.5, 0, 0, 0, 0.2 * halfIn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraTrack track;
        track.segments = {segment(c.focus)};
        track.effect = c.effect;
        track.strength = c.strength;
        expectState(track.state(c.t), c.expected);
    }
}

TEST(CameraTrack, SpringOvershootsTheZoomButNotTheCentre) {
    CameraTrack track;
    track.segments = {segment({0.9, 0.5})};
    track.effect = ZoomEffect::spring;
    track.strength = 1;
    FramePath path; // one sample at the middle
    track.framing = Framing{1.5, path, true};
    double highestZoom = 0;
    for (double t = 1; t < 2; t += 0.01) {
        const CameraState s = track.state(t);
        highestZoom = std::max(highestZoom, s.zoom);
        EXPECT_LE(s.centerX, 0.9 + eps);
        EXPECT_EQ(s.tiltX, 0);
    }
    EXPECT_GT(highestZoom, 1.5 * 2 * 1.05);
    EXPECT_NEAR(track.state(1.5).zoom, 1.5 * std::pow(2, springEase(0.5, 0.24)), eps);
}

TEST(CameraTrack, FramingFollowsThePathAndAppliesZoomsOnlyWhenAsked) {
    FramePath path;
    path.xs = {0.3, 0.3};
    path.ys = {0.6, 0.6};
    path.visible = QSizeF(0.4, 1);
    CameraTrack track;
    track.segments = {segment({0.8, 0.2})};
    track.effect = ZoomEffect::spotlight;
    track.strength = 1;
    track.framing = Framing{2.17, path, false};
    for (double t : {0.5, 1.5, 3.0})
        expectState(track.state(t), CameraState{2.17, 0.3, 0.6, 0, 0, 0, 0});

    track.framing->followsZoom = true;
    expectState(track.state(0.5), CameraState{2.17, 0.3, 0.6, 0, 0, 0, 0});
    expectState(track.state(3), CameraState{2.17 * 2, 0.8, 0.2, 0, 0, 0, 0.7});
    const double m = bezierEase(0.5, 0.45, 0, 0.15, 1);
    expectState(track.state(1.5),
                CameraState{2.17 * std::pow(2, m), 0.3 + m * 0.5, 0.6 - m * 0.4, 0, 0, 0, 0.7 * m});
}

TEST(CameraTrack, ScreenLayoutFitsAndCentres) {
    struct Case {
        double W, H, w, h, padding;
        QRectF screen;
    };
    const Case cases[] = {
        {1920, 1080, 1440, 1080, 0, {240, 0, 1440, 1080}},      // pillarboxed
        {1080, 1080, 1920, 1080, 0, {0, 236.25, 1080, 607.5}},  // letterboxed
        {1080, 1080, 1920, 1080, -1, {0, 236.25, 1080, 607.5}}, // negative padding counts as 0
        {1920, 1080, 1920, 1080, 0.1, {192, 108, 1536, 864}},
        {100, 100, 0, -5, 0.6, {49.5, 49.5, 1, 1}}, // nothing left: one pixel fitted into one
    };
    for (const Case& c : cases) {
        const ScreenLayout layout = CameraTrack::screenLayout(c.W, c.H, c.w, c.h, c.padding);
        EXPECT_EQ(layout.canvas, QSizeF(c.W, c.H));
        EXPECT_NEAR(layout.screen.x(), c.screen.x(), eps) << c.W << "x" << c.H << " " << c.padding;
        EXPECT_NEAR(layout.screen.y(), c.screen.y(), eps);
        EXPECT_NEAR(layout.screen.width(), c.screen.width(), eps);
        EXPECT_NEAR(layout.screen.height(), c.screen.height(), eps);
    }
}

TEST(CameraTrack, ViewportCenterStaysInsideTheCanvas) {
    const ScreenLayout layout = CameraTrack::screenLayout(1920, 1080, 1920, 1080, 0.1);
    struct Case {
        double fx, fy, zoom, x, y;
    };
    const Case cases[] = {
        {0, 0.5, 2, 480, 540},                              // the left edge of the screen: held at W / 4
        {0.5, 0.5, 2, 960, 540}, {0.25, 0.25, 2, 576, 756}, // y from the top: 108 + 864 − 216
        {1, 0, 2, 1440, 810},    {0.5, 0.5, 4, 960, 540},
        {0.1, 0.9, 1, 960, 540}, // not zoomed: the canvas centre
    };
    for (const Case& c : cases) {
        const QPointF p = CameraTrack::viewportCenter(layout, c.fx, c.fy, c.zoom);
        EXPECT_NEAR(p.x(), c.x, eps) << c.fx << "," << c.fy << " ×" << c.zoom;
        EXPECT_NEAR(p.y(), c.y, eps) << c.fx << "," << c.fy << " ×" << c.zoom;
    }
}

} // namespace
} // namespace nembor
