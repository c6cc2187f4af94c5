#include "render/CursorTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <vector>

namespace nembor {
namespace {

constexpr double eps = 1e-9;

PointerLog logOf(std::vector<PointerSample> samples, std::vector<Click> clicks = {}) {
    PointerLog log;
    log.samples = std::move(samples);
    log.clicks = std::move(clicks);
    return log;
}

Click click(double time, double x = 0.5, double y = 0.5) {
    return {time, x, y, Click::Button::left};
}

TEST(CursorTrack, SampleCountFollowsTheDuration) {
    const PointerLog log = logOf({{0.3, 0.2, 0.4}});
    struct Case {
        double duration;
        std::size_t count;
    };
    for (const Case c : {Case{0, 1}, Case{1.0, 121}, Case{-2, 1}, Case{0.001, 2}}) {
        const CursorTrack track(log, 60, true, c.duration);
        EXPECT_EQ(track.xs.size(), c.count) << c.duration;
        EXPECT_EQ(track.ys.size(), c.count) << c.duration;
    }
    // A day bounds the track whatever the duration read from a file.
    const std::size_t oneDay = 24 * 60 * 60 * 120 + 1;
    for (const double absurd : {1e9, 1e308})
        EXPECT_EQ(CursorTrack(log, 60, true, absurd).xs.size(), oneDay) << absurd;
    for (const double unusable : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CursorTrack(log, 60, true, unusable).xs.size(), 1u) << unusable;
    const CursorTrack zero(log, 60, false, 0);
    EXPECT_EQ(zero.xs[0], 0.2);
    EXPECT_EQ(zero.ys[0], 0.4);
}

TEST(CursorTrack, WithoutSamplesThereIsNoPositionAndActivityIsTheClicks) {
    const CursorTrack track(logOf({}, {click(3), click(1)}), 9, false, 5);
    EXPECT_TRUE(track.xs.empty());
    EXPECT_TRUE(track.ys.empty());
    EXPECT_FALSE(CursorTrack::position(track.xs, track.ys, 1).has_value());
    EXPECT_EQ(track.activity, (std::vector<double>{1, 3}));
    EXPECT_EQ(track.clicks.size(), 2u);
}

TEST(CursorTrack, RawTrackRestsAcrossLongGapsAndInterpolatesShortOnes) {
    // 0.5 s apart: stays on the earlier sample until the later one's time, then jumps.
    const CursorTrack rest(logOf({{2.0, 0.1, 0.1}, {2.5, 0.6, 0.9}}), 60, true, 3);
    for (double t : {0.0, 1.0, 1.99, 2.0, 2.25, 2.49}) {
        const auto p = CursorTrack::position(rest.xs, rest.ys, t);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x(), 0.1, eps) << t; // before the first sample too
        EXPECT_NEAR(p->y(), 0.1, eps) << t;
    }
    EXPECT_NEAR(CursorTrack::position(rest.xs, rest.ys, 2.5)->x(), 0.6, eps);
    EXPECT_NEAR(CursorTrack::position(rest.xs, rest.ys, 9)->y(), 0.9, eps); // past the end: the last

    // 0.05 s apart: linear in between.
    const CursorTrack glide(logOf({{1.0, 0.1, 0.5}, {1.05, 0.2, 0.7}}), 60, true, 2);
    const auto mid = CursorTrack::position(glide.xs, glide.ys, 1.025);
    EXPECT_NEAR(mid->x(), 0.15, 1e-6);
    EXPECT_NEAR(mid->y(), 0.6, 1e-6);
    EXPECT_NEAR(
        CursorTrack::target(std::vector<PointerSample>{{1.0, 0.1, 0.5}, {1.05, 0.2, 0.7}}, 0, 1.04).x(), 0.18,
        eps);
}

TEST(CursorTrack, SpringCoversAStepWithoutPassingIt) {
    // The target steps from 0 to 1 at 1 s; omega 9 covers about 94 % of it in 0.5 s.
    const CursorTrack track(logOf({{0, 0, 0}, {1, 1, 1}}), 9, false, 3);
    double highest = 0;
    for (double x : track.xs)
        highest = std::max(highest, x);
    EXPECT_LE(highest, 1.0);
    const double after = CursorTrack::position(track.xs, track.ys, 1.5)->x();
    EXPECT_NEAR(after, 0.94, 0.01);
    EXPECT_EQ(CursorTrack::position(track.xs, track.ys, 1 - 1.0 / 120)->x(), 0); // at rest until the step
    EXPECT_GT(CursorTrack::position(track.xs, track.ys, 1)->x(), 0);
}

TEST(CursorTrack, ActivityCountsMovesClicksAndTheFirstSample) {
    const std::vector<PointerSample> samples{
        {0.5, 0.1, 0.1}, {0.6, 0.1005, 0.1005}, {0.7, 0.1010, 0.1010}, {0.8, 0.2, 0.1}, {0.9, 0.2, 0.1}};
    // 0.6 and 0.7 move about 0.0007 from the sample before each: not activity, though 0.7 is
    // 0.0014 from the first.
    EXPECT_EQ(CursorTrack::activityTimes(samples, std::vector{click(0.65), click(0.2)}),
              (std::vector<double>{0.2, 0.5, 0.65, 0.8}));
    EXPECT_TRUE(CursorTrack::activityTimes({}, {}).empty());
}

TEST(CursorTrack, ShapeIsTheLastChangeAtOrBeforeTheTime) {
    const std::vector<CursorShapeChange> changes{{1, 0}, {2, 3}, {4, -1}};
    struct Case {
        double t;
        int shape;
    };
    for (const Case c :
         {Case{0.5, -1}, Case{1, 0}, Case{1.5, 0}, Case{2, 3}, Case{3.9, 3}, Case{4, -1}, Case{9, -1}})
        EXPECT_EQ(CursorTrack::shape(changes, c.t), c.shape) << c.t;
    EXPECT_EQ(CursorTrack::shape({}, 1), -1);
}

TEST(CursorTrack, IdleCursorFadesOutAndBackIn) {
    const std::vector<double> activity{1, 5};
    struct Case {
        double t, visibility;
    };
    const Case cases[] = {{0, 1},    {1, 1},       {2.5, 1}, {2.75, 0.5}, {3.0, 0},    {4.0, 0},
                          {4.85, 0}, {4.925, 0.5}, {5, 1},   {6.5, 1},    {6.75, 0.5}, {9, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(CursorTrack::visibility(activity, c.t), c.visibility, eps) << c.t;
    EXPECT_EQ(CursorTrack::visibility({}, 3), 1);
}

TEST(CursorTrack, PressAmountAroundAClick) {
    const std::vector<Click> clicks{click(2)};
    struct Case {
        double t, amount;
    };
    const Case cases[] = {{1.9, 0}, {1.94, 0}, {1.97, 0.5}, {2, 1}, {2.11, 0.5}, {2.22, 0}, {3, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(CursorTrack::pressAmount(clicks, c.t), c.amount, eps) << c.t;
    // The strongest of two overlapping clicks counts.
    EXPECT_NEAR(CursorTrack::pressAmount(std::vector{click(2), click(2.1)}, 2.1), 1, eps);
}

TEST(CursorTrack, RipplesRunForUnderHalfASecondAfterEachClick) {
    const std::vector<Click> clicks{click(0, 0.1, 0.2), click(0.2, 0.3, 0.4), click(3, 0.5, 0.6)};
    const auto collect = [&](double t) {
        std::vector<CursorTrack::Ripple> out;
        for (const CursorTrack::Ripple& r : CursorTrack::ripples(clicks, t))
            out.push_back(r);
        return out;
    };
    EXPECT_TRUE(collect(-0.1).empty());
    const auto both = collect(0.2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NEAR(both[0].progress, 0.2 / 0.45, eps);
    EXPECT_EQ(both[1], (CursorTrack::Ripple{0.3, 0.4, 0})); // a click at exactly t has progress 0
    const auto later = collect(0.45);
    ASSERT_EQ(later.size(), 1u); // the click 0.45 s before is gone
    EXPECT_EQ(later[0].x, 0.3);
}

} // namespace
} // namespace nembor
