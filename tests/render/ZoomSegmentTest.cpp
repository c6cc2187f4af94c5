#include "render/ZoomSegment.h"

#include "model/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nembor {
namespace {

constexpr double eps = 1e-9;

Click click(double time, double x = 0.5, double y = 0.5) {
    return {time, x, y, Click::Button::left};
}

void expectPoint(FocusPoint p, double x, double y) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

void expectTimes(const ZoomSegment& s, double in, double inEnd, double outStart, double out) {
    EXPECT_NEAR(s.zoomInStart, in, eps);
    EXPECT_NEAR(s.zoomInEnd, inEnd, eps);
    EXPECT_NEAR(s.zoomOutStart, outStart, eps);
    EXPECT_NEAR(s.zoomOutEnd, out, eps);
}

TEST(ZoomSegment, TimingFollowsTheSpeed) {
    struct Case {
        double speed, r;
    };
    for (const Case c : {Case{1, 0.6}, Case{2, 0.6}, Case{0.5, 1.4}, Case{0, 2.2}, Case{-1, 2.2}}) {
        const ZoomTiming t = ZoomSegment::timing(1.8, c.speed);
        EXPECT_EQ(t.depth, 1.8);
        EXPECT_NEAR(t.ramp, c.r, eps) << c.speed;
        EXPECT_NEAR(t.lead, 0.6 * c.r, eps);
        EXPECT_NEAR(t.panLead, 0.5 * c.r, eps);
        EXPECT_NEAR(t.panLength, 0.8 * c.r, eps);
        EXPECT_EQ(t.hold, 1.6);
        EXPECT_EQ(t.gap, 0.6);
        EXPECT_EQ(t.panThreshold, 0.12);
    }
}

TEST(ZoomSegment, AutomaticNeedsADepthAboveTheMinimumAndADuration) {
    const std::vector<Click> clicks{click(2)};
    EXPECT_TRUE(ZoomSegment::automatic(clicks, ZoomSegment::timing(1.001, 1), 10).empty());
    EXPECT_EQ(ZoomSegment::automatic(clicks, ZoomSegment::timing(1.0011, 1), 10).size(), 1u);
    EXPECT_TRUE(ZoomSegment::automatic(clicks, ZoomSegment::timing(2, 1), 0).empty());
    EXPECT_TRUE(ZoomSegment::automatic(clicks, ZoomSegment::timing(2, 1), -3).empty());
}

TEST(ZoomSegment, AutomaticSegmentTimes) {
    // Each case: clicks, speed, duration, expected (in, in end, out start, out end) per segment.
    struct Case {
        const char* name;
        std::vector<double> clicks;
        double speed, duration;
        std::vector<std::array<double, 4>> segments;
    };
    const std::vector<Case> cases{
        {"early click starts at 0", {0.2}, 1, 30, {{0, 0.6, 1.8, 2.4}}},
        {"clicks 3.16 s apart share", {10, 13.16}, 1, 30, {{9.64, 10.24, 14.76, 15.36}}},
        {"clicks 3.17 s apart split",
         {10, 13.17},
         1,
         30,
         {{9.64, 10.24, 11.6, 12.2}, {12.81, 13.41, 14.77, 15.37}}},
        {"lone click 0.1 s before the end", {29.9}, 1, 30, {}},
        {"lone click 0.2 s before the end", {29.8}, 1, 30, {{29.44, 29.72, 29.72, 30}}},
        {"slow lone click 1 s before the end", {29}, 0, 30, {{27.68, 28.84, 28.84, 30}}},
        {"click at the end holds to the last ramp", {18, 20}, 1, 20, {{17.64, 18.24, 19.4, 20}}},
        {"clicks outside the recording are ignored", {-0.5, 20.5, 5}, 1, 20, {{4.64, 5.24, 6.6, 7.2}}},
        {"unsorted clicks", {13.17, 10}, 1, 30, {{9.64, 10.24, 11.6, 12.2}, {12.81, 13.41, 14.77, 15.37}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Click> clicks;
        for (double t : c.clicks)
            clicks.push_back(click(t));
        const auto segments = ZoomSegment::automatic(clicks, ZoomSegment::timing(2, c.speed), c.duration);
        ASSERT_EQ(segments.size(), c.segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& e = c.segments[i];
            expectTimes(segments[i], e[0], e[1], e[2], e[3]);
            EXPECT_EQ(segments[i].scale, 2);
            if (i > 0) {
                EXPECT_GE(segments[i].zoomInStart, segments[i - 1].zoomOutEnd);
            }
        }
    }
}

TEST(ZoomSegment, AutomaticFocusIsTheFirstClickClampedAndCoversTheGroupsClicks) {
    const std::vector<Click> clicks{click(5, 1.3, -0.2), click(6, 1.2, 0)};
    const auto segments = ZoomSegment::automatic(clicks, ZoomSegment::timing(2, 1), 30);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].focus, (FocusPoint{1, 0}));
    EXPECT_EQ(segments[0].clickTimes, (std::vector<double>{5, 6}));
    EXPECT_TRUE(segments[0].pans.empty()); // the second click lies within the threshold once clamped
}

TEST(ZoomSegment, GlideThresholdDependsOnTheDepth) {
    struct Case {
        double depth;
        FocusPoint second;
        bool glides;
    };
    const Case cases[] = {
        {2, {0.61, 0.61}, false},  // 0.11 in both axes
        {2, {0.63, 0.5}, true},    // 0.13 in one axis
        {2, {0.5, 0.62}, true},    // exactly the threshold 0.12
        {2, {0.38, 0.5}, true},    // either direction
        {1.5, {0.65, 0.5}, false}, // threshold 0.16
        {1.5, {0.67, 0.5}, true},
    };
    for (const Case& c : cases) {
        const std::vector<Click> clicks{click(5, 0.5, 0.5), click(6, c.second.x, c.second.y)};
        const auto segments = ZoomSegment::automatic(clicks, ZoomSegment::timing(c.depth, 1), 30);
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].pans.size(), c.glides ? 1u : 0u)
            << c.depth << " " << c.second.x << " " << c.second.y;
    }
}

TEST(ZoomSegment, GlidesStayWithinTheRampsAndChainFromTheReference) {
    // speed 1: lead 0.36, panLead 0.3, panLength 0.48, zoom in from 4.64 to 5.24.
    const std::vector<Click> clicks{click(5, 0.2, 0.2), click(5.1, 0.8, 0.2), click(5.2, 0.85, 0.2),
                                    click(7.5, 0.2, 0.8)};
    const auto segments = ZoomSegment::automatic(clicks, ZoomSegment::timing(2, 1), 30);
    ASSERT_EQ(segments.size(), 1u);
    const ZoomSegment& s = segments[0];
    expectTimes(s, 4.64, 5.24, 9.1, 9.7);
    ASSERT_EQ(s.pans.size(), 2u); // the click at 0.85 is within the threshold of the one at 0.8
    EXPECT_NEAR(s.pans[0].start, 4.8, eps);
    EXPECT_EQ(s.pans[0].from, (FocusPoint{0.2, 0.2}));
    EXPECT_EQ(s.pans[0].to, (FocusPoint{0.8, 0.2}));
    EXPECT_NEAR(s.pans[0].duration, 0.48, eps);
    EXPECT_NEAR(s.pans[1].start, 7.2, eps);
    expectPoint(s.pans[1].from, 0.8, 0.2); // the first glide has finished by then

    // Near the end the zoom-out starts early (at 29.4); a click after it plus the glide lead
    // still glides, from the zoom-out start.
    const std::vector<Click> late{click(28, 0.2, 0.2), click(29.9, 0.8, 0.2)};
    const auto lateSegments = ZoomSegment::automatic(late, ZoomSegment::timing(2, 1), 30);
    ASSERT_EQ(lateSegments.size(), 1u);
    expectTimes(lateSegments[0], 27.64, 28.24, 29.4, 30);
    ASSERT_EQ(lateSegments[0].pans.size(), 1u);
    EXPECT_NEAR(lateSegments[0].pans[0].start, 29.4, eps);
}

TEST(ZoomSegment, ManualSegments) {
    const ZoomTiming timing = ZoomSegment::timing(2, 1); // ramp 0.6
    const std::vector<double> noCursor;
    const auto edit = [](double start, double end, std::optional<double> depth = {},
                         std::optional<FocusPoint> focus = {}) {
        return ZoomEdit{QUuid(), start, end, depth, focus};
    };

    // Its own depth of 1.001 makes no zoom even with a deeper project depth; too short makes none.
    EXPECT_TRUE(
        ZoomSegment::manual(std::vector{edit(1, 5, 1.001)}, {}, timing, noCursor, noCursor, 10).empty());
    EXPECT_TRUE(ZoomSegment::manual(std::vector{edit(1, 1.09)}, {}, timing, noCursor, noCursor, 10).empty());
    EXPECT_TRUE(ZoomSegment::manual(std::vector{edit(9.95, 12)}, {}, timing, noCursor, noCursor, 10).empty());

    // 0.2 s: ramps of 0.1 s, no hold; no focus, clicks or cursor: the middle.
    auto short_ = ZoomSegment::manual(std::vector{edit(1, 1.2)}, {}, timing, noCursor, noCursor, 10);
    ASSERT_EQ(short_.size(), 1u);
    expectTimes(short_[0], 1, 1.1, 1.1, 1.2);
    EXPECT_EQ(short_[0].focus, (FocusPoint{0.5, 0.5}));
    EXPECT_EQ(short_[0].scale, 2);

    // Sorted by start, clipped to the recording, with their own depth and clamped focus.
    const auto segments =
        ZoomSegment::manual(std::vector{edit(8, 12, 3.0, FocusPoint{1.4, 0.3}), edit(-1, 2)},
                            std::vector{click(1, 0.3, 0.3), click(1.5, 0.9, 0.3), click(2, 0.1, 0.1)}, timing,
                            noCursor, noCursor, 10);
    ASSERT_EQ(segments.size(), 2u);
    expectTimes(segments[0], 0, 0.6, 1.4, 2);
    EXPECT_EQ(segments[0].focus, (FocusPoint{0.3, 0.3}));
    EXPECT_EQ(segments[0].clickTimes, (std::vector<double>{1, 1.5})); // the click at the end is not covered
    ASSERT_EQ(segments[0].pans.size(), 1u);
    EXPECT_NEAR(segments[0].pans[0].start, 1.2, eps);
    EXPECT_EQ(segments[0].pans[0].to, (FocusPoint{0.9, 0.3}));

    // A glide never starts before the zoom does.
    const auto early =
        ZoomSegment::manual(std::vector{edit(1, 5)}, std::vector{click(1, 0.2, 0.2), click(1.1, 0.8, 0.2)},
                            timing, noCursor, noCursor, 10);
    ASSERT_EQ(early.size(), 1u);
    ASSERT_EQ(early[0].pans.size(), 1u);
    EXPECT_EQ(early[0].pans[0].start, 1);
    expectTimes(segments[1], 8, 8.6, 9.4, 10);
    EXPECT_EQ(segments[1].scale, 3);
    EXPECT_EQ(segments[1].focus, (FocusPoint{1, 0.3}));
    EXPECT_TRUE(segments[1].pans.empty());
    EXPECT_TRUE(segments[1].clickTimes.empty());

    // Without focus and clicks: the cursor where the zoom is fully in (120 positions per second).
    std::vector<double> xs(241), ys(241);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = static_cast<double>(i) / 240; // x = t / 2
        ys[i] = 0.25;
    }
    const auto followed = ZoomSegment::manual(std::vector{edit(0.5, 1.9)}, {}, timing, xs, ys, 10);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_NEAR(followed[0].focus.x, 0.55, eps);
    EXPECT_NEAR(followed[0].focus.y, 0.25, eps);
}

TEST(ZoomSegment, AmountEasesInHoldsAndEasesOut) {
    ZoomSegment s;
    s.zoomInStart = 1;
    s.zoomInEnd = 2;
    s.zoomOutStart = 4;
    s.zoomOutEnd = 5;
    s.scale = 2;
    struct Case {
        double t, amount;
    };
    const Case cases[] = {{0.5, 0}, {1, 0}, {1.5, bezierEase(0.5, 0.45, 0, 0.15, 1)},       {2, 1},
                          {3, 1},   {4, 1}, {4.25, 1 - bezierEase(0.25, 0.42, 0, 0.58, 1)}, {4.5, 0.5},
                          {5, 0},   {6, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(s.amount(c.t, 0), c.amount, eps) << c.t;

    // A spring overshoots during the zoom-in only.
    double highest = 0;
    for (double t = 1; t < 2; t += 0.01)
        highest = std::max(highest, s.amount(t, 0.24));
    EXPECT_GT(highest, 1.05);
    EXPECT_NEAR(s.amount(1.5, 0.24), springEase(0.5, 0.24), eps);
    EXPECT_NEAR(s.amount(4.25, 0.24), s.amount(4.25, 0), eps);
}

TEST(ZoomSegment, FocusMovesAlongTheGlides) {
    ZoomSegment s;
    s.zoomInStart = 0;
    s.zoomInEnd = 1;
    s.zoomOutStart = 9;
    s.zoomOutEnd = 10;
    s.focus = {0.2, 0.2};
    s.pans = {{2, 1, {0.2, 0.2}, {0.6, 0.2}}, {5, 2, {0.6, 0.2}, {0.6, 0.8}}};
    EXPECT_EQ(s.focusAt(1, 0), (FocusPoint{0.2, 0.2}));
    EXPECT_EQ(s.focusAt(2, 0), (FocusPoint{0.2, 0.2})); // a glide starting at t has not begun
    EXPECT_NEAR(s.focusAt(2.5, 0).x, 0.4, eps);
    EXPECT_NEAR(s.focusAt(2.25, 0).x, 0.2 + 0.4 * bezierEase(0.25, 0.42, 0, 0.58, 1), eps);
    EXPECT_NEAR(s.focusAt(2.25, 0.1).x, 0.2 + 0.4 * springEase(0.25, 0.1), eps);
    expectPoint(s.focusAt(4, 0), 0.6, 0.2);
    EXPECT_NEAR(s.focusAt(6, 0).y, 0.5, eps);
    expectPoint(s.focusAt(20, 0), 0.6, 0.8);
}

TEST(ZoomSegment, MotionAndSwingWeights) {
    ZoomSegment s;
    s.zoomInStart = 0;
    s.zoomInEnd = 1;
    s.zoomOutStart = 9;
    s.zoomOutEnd = 10;
    s.focus = {0.5, 0.5};
    s.pans = {{4, 2, {0.5, 0.5}, {0.8, 0.5}}, {7, 1, {0.8, 0.5}, {0.3, 0.5}}};
    const double q = std::sin(std::numbers::pi / 4);
    struct Case {
        double t, motion, swing;
    };
    const Case cases[] = {
        {0, 0, 0},         {0.25, q, q},   {0.5, 1, 1},  {1, 0, 0},     {3, 0, 0},  {5, 0.8, 1},
        {4.5, 0.8 * q, q}, {7.5, 0.8, -1}, {9.5, 1, -1}, {9.75, q, -q}, {10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(s.motionWeight(c.t), c.motion, eps) << c.t;
        EXPECT_NEAR(s.swingWeight(c.t), c.swing, eps) << c.t;
    }
    // Left of the middle the ramps swing the other way; a glide adds its own sign and the sum is
    // held within −1…1.
    s.focus = {0.3, 0.5};
    EXPECT_NEAR(s.swingWeight(0.5), -1, eps);
    EXPECT_NEAR(s.swingWeight(9.5), 1, eps);
    s.pans = {{0, 1, {0.3, 0.5}, {0.1, 0.5}}};
    EXPECT_NEAR(s.swingWeight(0.5), -1, eps);
    s.pans = {{9, 1, {0.3, 0.5}, {0.9, 0.5}}};
    EXPECT_NEAR(s.swingWeight(9.5), 1, eps);
}

} // namespace
} // namespace nembor
