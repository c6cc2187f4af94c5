#include "render/FramePath.h"

#include "model/Easing.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

namespace nembor {
namespace {

constexpr double eps = 1e-9;

// A raw cursor track at 120 positions per second from a function of time.
struct Cursor {
    std::vector<double> xs, ys;
    template <class F> Cursor(double duration, F at) {
        for (int i = 0; i <= static_cast<int>(std::ceil(duration * 120)); ++i) {
            const auto [x, y] = at(i / 120.0);
            xs.push_back(x);
            ys.push_back(y);
        }
    }
};

KeyframeTrack<FocusPoint> keyframesAt(std::vector<std::pair<double, FocusPoint>> list) {
    std::vector<Keyframe<FocusPoint>> keyframes;
    for (const auto& [time, value] : list)
        keyframes.push_back({QUuid::createUuid(), time, value});
    return KeyframeTrack<FocusPoint>(std::move(keyframes));
}

TEST(FramePath, SampleCountAndPositionLookup) {
    struct Case {
        double duration;
        std::size_t count;
    };
    for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{1, 61}, Case{2.001, 122}}) {
        const FramePath path = FramePath::build(false, {}, {}, {}, c.duration, 0.5, 1);
        EXPECT_EQ(path.xs.size(), c.count) << c.duration;
        EXPECT_EQ(path.ys.size(), c.count) << c.duration;
        EXPECT_EQ(path.visible, QSizeF(0.5, 1));
    }
    // A day bounds the path whatever the duration read from a file.
    EXPECT_EQ(FramePath::build(false, {}, {}, {}, 1e9, 0.5, 1).xs.size(), 24u * 60 * 60 * 60 + 1);
    for (const double unusable : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(FramePath::build(false, {}, {}, {}, unusable, 0.5, 1).xs.size(), 1u) << unusable;
    FramePath path;
    path.xs = {0.2, 0.4, 0.8};
    path.ys = {0.5, 0.6, 0.7};
    struct Lookup {
        double t, x, y;
    };
    for (const Lookup l : {Lookup{-1, 0.2, 0.5}, Lookup{0, 0.2, 0.5}, Lookup{0.5 / 60, 0.3, 0.55},
                           Lookup{1.5 / 60, 0.6, 0.65}, Lookup{2.0 / 60, 0.8, 0.7}, Lookup{9, 0.8, 0.7}}) {
        EXPECT_NEAR(path.position(l.t).x(), l.x, eps) << l.t;
        EXPECT_NEAR(path.position(l.t).y(), l.y, eps) << l.t;
    }
}

TEST(FramePath, WholeVisibleSideStaysCentred) {
    const Cursor cursor(4, [](double t) { return std::pair{std::fmod(t, 1.0), 1 - std::fmod(t, 1.0)}; });
    const FramePath path = FramePath::build(true, {}, cursor.xs, cursor.ys, 4, 1, 0.6);
    for (double x : path.xs)
        EXPECT_EQ(x, 0.5);
    for (double y : path.ys) {
        EXPECT_GE(y, 0.3);
        EXPECT_LE(y, 0.7);
    }
}

TEST(FramePath, FollowsThePointerOutsideTheDeadZoneOnly) {
    // Visible 0.5 × 0.5: a dead zone of 0.14 around the target; centres stay within 0.25–0.75.
    const Cursor small(3, [](double t) {
        return std::pair{0.5 + 0.13 * std::sin(t * 5), 0.5 - 0.13 * std::sin(t * 3)};
    });
    const FramePath still = FramePath::build(true, {}, small.xs, small.ys, 3, 0.5, 0.5);
    for (std::size_t i = 0; i < still.xs.size(); ++i) {
        EXPECT_EQ(still.xs[i], 0.5);
        EXPECT_EQ(still.ys[i], 0.5);
    }

    // The pointer jumps right at 1 s: the target becomes 0.9 − 0.14, held at 0.75; the spring
    // glides there without passing it.
    const Cursor jump(6, [](double t) { return std::pair{t < 1 ? 0.5 : 0.9, 0.5}; });
    const FramePath moved = FramePath::build(true, {}, jump.xs, jump.ys, 6, 0.5, 0.5);
    EXPECT_EQ(moved.position(1 - 1.0 / 60).x(), 0.5);
    double previous = 0.5;
    for (double x : moved.xs) {
        EXPECT_GE(x, previous);
        EXPECT_LE(x, 0.75);
        previous = x;
    }
    EXPECT_NEAR(moved.position(6).x(), 0.75, 1e-3);
    EXPECT_EQ(moved.position(6).y(), 0.5);

    // A pointer starting outside the reachable centres starts the path at the nearest one.
    const Cursor corner(1, [](double) { return std::pair{0.05, 0.95}; });
    const FramePath held = FramePath::build(true, {}, corner.xs, corner.ys, 1, 0.5, 0.4);
    EXPECT_EQ(held.xs.front(), 0.25);
    EXPECT_EQ(held.ys.front(), 0.8);
    EXPECT_EQ(held.xs.back(), 0.25);
}

TEST(FramePath, KeyframesHoldInsideTheirSpanAndHandOverWithinSixTenths) {
    const auto keyframes = keyframesAt({{5, {0.3, 0.7}}});
    const FramePath path = FramePath::build(false, keyframes, {}, {}, 8, 0.4, 0.4);
    const auto weight = [](double distance) { return 1 - smootherstep(distance / 0.6); };
    struct Case {
        double t, x, y;
    };
    const Case cases[] = {
        {0, 0.5, 0.5},
        {4.4, 0.5, 0.5},
        {4.7, 0.5 - 0.2 * weight(0.3), 0.5 + 0.2 * weight(0.3)},
        {4.9, 0.5 - 0.2 * weight(0.1), 0.5 + 0.2 * weight(0.1)},
        {5, 0.3, 0.7},
        {5.5, 0.5 - 0.2 * weight(0.5), 0.5 + 0.2 * weight(0.5)},
        {5.6, 0.5, 0.5},
        {8, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(path.position(c.t).x(), c.x, 1e-6) << c.t;
        EXPECT_NEAR(path.position(c.t).y(), c.y, 1e-6) << c.t;
    }

    // Between two keyframes their eased value; keyframe values are held where the crop fits.
    const FramePath two =
        FramePath::build(false, keyframesAt({{1, {0.05, 0.5}}, {2, {0.9, 0.5}}}), {}, {}, 3, 0.4, 1);
    EXPECT_NEAR(two.position(1).x(), 0.2, eps);
    EXPECT_NEAR(two.position(1.5).x(), 0.5, eps);
    EXPECT_NEAR(two.position(2).x(), 0.8, eps);
    EXPECT_NEAR(two.position(1.25).x(), 0.2 + 0.6 * smootherstep(0.25), 1e-6);
    for (double y : two.ys)
        EXPECT_EQ(y, 0.5);
}

TEST(FramePath, KeyframesCloseTogetherAreEasedOverATenThousandth) {
    const auto keyframes = keyframesAt({{1, {0.2, 0.2}}, {1.00005, {0.6, 0.6}}});
    // The span is widened to 1e-4 s, so a quarter of it has gone by 0.000025 s after the first.
    EXPECT_NEAR(keyframes.value(1.000025)->x, 0.2 + 0.4 * smootherstep(0.25), eps);
    EXPECT_EQ(keyframes.value(0.5), (FocusPoint{0.2, 0.2}));
    EXPECT_EQ(keyframes.value(2), (FocusPoint{0.6, 0.6}));
    EXPECT_FALSE(KeyframeTrack<FocusPoint>().value(1).has_value());
}

} // namespace
} // namespace nembor
