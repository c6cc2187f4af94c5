#include "render/CameraLayoutState.h"

#include "model/Easing.h"

#include "RectExpect.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using L = CameraMoment::Layout;
using test::rectNear;

CameraMoment moment(double start, double end, L layout = L::cameraOnly) {
    return {QUuid::createUuid(), layout, start, end};
}

// States compared to a tolerance: times near a boundary carry rounding.
::testing::AssertionResult stateNear(const CameraLayoutState& a, const CameraLayoutState& b) {
    const double tolerance = 1e-9;
    if (rectNear(a.screen, b.screen, tolerance) && rectNear(a.camera, b.camera, tolerance) &&
        std::abs(a.cornerRadius - b.cornerRadius) <= tolerance &&
        std::abs(a.decoration - b.decoration) <= tolerance && std::abs(a.visible - b.visible) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "camera " << rectNear(a.camera, b.camera, tolerance).message() << ", visible " << a.visible
           << " vs " << b.visible << ", radius " << a.cornerRadius << " vs " << b.cornerRadius;
}

std::vector<std::pair<double, double>> times(const std::vector<CameraMoment>& moments) {
    std::vector<std::pair<double, double>> out;
    for (const CameraMoment& m : moments)
        out.emplace_back(m.start, m.end);
    return out;
}

TEST(CameraMoments, NormalizedSortsClampsAndRemovesOverlaps) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> in;
        std::vector<std::pair<double, double>> expected;
    };
    const Case cases[] = {
        {"sorted by start", {{4, 6}, {1, 2.4}}, {{1, 2.4}, {4, 6}}},
        {"end before start collapses and is dropped", {{5, 3}}, {}},
        {"overlap starts at the previous end", {{1, 4}, {3, 6}}, {{1, 4}, {4, 6}}},
        {"too short after the overlap is removed", {{1, 4}, {3.8, 4.2}}, {{1, 4}}},
        {"cut at the duration", {{8, 12}}, {{8, 10}}},
        {"entirely after the duration", {{11, 13}}, {}},
        {"before zero", {{-3, 0.4}, {-1, 2}}, {{0, 2}}},
        {"exactly half a second stays", {{2, 2.5}}, {{2, 2.5}}},
    };
    for (const Case& c : cases) {
        std::vector<CameraMoment> in;
        for (auto [s, e] : c.in)
            in.push_back(moment(s, e));
        EXPECT_EQ(times(normalized(in, 10)), c.expected) << c.what;
    }

    // Equal starts keep their order; identity and layout travel with the times.
    const std::vector<CameraMoment> tied{moment(2, 5, L::sideBySide), moment(2, 8, L::screenOnly)};
    const auto out = normalized(tied, 10);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, tied[0].id);
    EXPECT_EQ(out[0].layout, L::sideBySide);
    EXPECT_EQ(out[1].id, tied[1].id);
    EXPECT_EQ(times(out), (std::vector<std::pair<double, double>>{{2, 5}, {5, 8}}));
}

TEST(CameraMoments, LayoutStatesOfEachArrangement) {
    const QRectF bubble(1601.4, 48.6, 270, 270);
    const auto wide = [&](std::optional<L> layout, CameraShape shape = CameraShape::circle,
                          bool show = true) {
        return CameraLayoutState::of(layout, 1920, 1080, bubble, shape, show);
    };
    const QRectF whole(0, 0, 1920, 1080);

    EXPECT_EQ(wide(L::cameraOnly), (CameraLayoutState{whole, whole, 0, 0, 1}));
    EXPECT_EQ(wide(L::screenOnly), (CameraLayoutState{whole, bubble, 135, 1, 0}));
    EXPECT_EQ(wide(std::nullopt), (CameraLayoutState{whole, bubble, 135, 1, 1}));
    EXPECT_DOUBLE_EQ(wide(std::nullopt, CameraShape::square).cornerRadius, 54);
    EXPECT_DOUBLE_EQ(wide(std::nullopt, CameraShape::wide).cornerRadius, 32.4);
    EXPECT_EQ(wide(std::nullopt, CameraShape::circle, false).visible, 0);

    const CameraLayoutState column = wide(L::sideBySide);
    EXPECT_TRUE(rectNear(column.screen, {0, 0, 1344, 1080}));
    EXPECT_TRUE(rectNear(column.camera, {1344, 48.6, 576 - 48.6, 1080 - 97.2}));
    EXPECT_DOUBLE_EQ(column.cornerRadius, 32.4);
    EXPECT_EQ(column.decoration, 1);
    EXPECT_EQ(column.visible, 1);

    // A tall output: the camera in the bottom 36 %, the screen in the top 64 %.
    const CameraLayoutState band =
        CameraLayoutState::of(L::sideBySide, 1080, 1920, bubble, CameraShape::circle, true);
    EXPECT_TRUE(rectNear(band.screen, {0, 691.2, 1080, 1228.8}));
    EXPECT_TRUE(rectNear(band.camera, {48.6, 48.6, 1080 - 97.2, 691.2 - 48.6}));
}

TEST(CameraMoments, TransitionAroundABoundary) {
    const QRectF bubble(1601.4, 48.6, 270, 270);
    const auto at = [&](const std::vector<CameraMoment>& moments, double t, bool show = true) {
        return layoutAt(moments, t, 1920, 1080, bubble, CameraShape::circle, show);
    };
    const CameraLayoutState none =
        CameraLayoutState::of(std::nullopt, 1920, 1080, bubble, CameraShape::circle, true);
    const CameraLayoutState full =
        CameraLayoutState::of(L::cameraOnly, 1920, 1080, bubble, CameraShape::circle, true);

    // A 6-s moment: the switch runs from 9.7 s to 10.3 s.
    const std::vector<CameraMoment> six{moment(10, 16)};
    EXPECT_TRUE(stateNear(at(six, 9.0), none));
    EXPECT_TRUE(stateNear(at(six, 9.7), none));
    EXPECT_TRUE(stateNear(at(six, 10.3), full));
    EXPECT_TRUE(stateNear(at(six, 12), full));
    EXPECT_TRUE(stateNear(at(six, 10.0), CameraLayoutState::blend(none, full, 0.5)));
    EXPECT_TRUE(stateNear(at(six, 9.85), CameraLayoutState::blend(none, full, 0.25)));

    // A 0.6-s moment: from 9.8 s to 10.2 s, then back out from 10.4 s to 10.8 s.
    const std::vector<CameraMoment> short_{moment(10, 10.6)};
    EXPECT_TRUE(stateNear(at(short_, 9.8), none));
    EXPECT_TRUE(stateNear(at(short_, 9.9), CameraLayoutState::blend(none, full, 0.25)));
    EXPECT_TRUE(stateNear(at(short_, 10.2), full));
    EXPECT_TRUE(stateNear(at(short_, 10.35), full));
    EXPECT_TRUE(stateNear(at(short_, 10.6), CameraLayoutState::blend(full, none, 0.5)));
    EXPECT_TRUE(stateNear(at(short_, 10.8), none));

    // Neighbours with the same layout: no transition at the join.
    const std::vector<CameraMoment> same{moment(2, 5, L::sideBySide), moment(5, 8, L::sideBySide)};
    const CameraLayoutState side =
        CameraLayoutState::of(L::sideBySide, 1920, 1080, bubble, CameraShape::circle, true);
    for (double t : {4.8, 5.0, 5.2})
        EXPECT_TRUE(stateNear(at(same, t), side)) << t;
}

TEST(CameraMoments, HiddenCameraFadesAndScalesInPlace) {
    const QRectF bubble(1601.4, 48.6, 270, 270);
    const QRectF whole(0, 0, 1920, 1080);

    // The camera off (no bubble shown) switching to camera-only grows from the full frame.
    const std::vector<CameraMoment> on{moment(10, 16)};
    const CameraLayoutState middle = layoutAt(on, 10, 1920, 1080, bubble, CameraShape::circle, false);
    EXPECT_TRUE(rectNear(middle.camera, whole));
    EXPECT_NEAR(middle.visible, 0.5, 1e-12);
    EXPECT_NEAR(middle.decoration, 0.5, 1e-12);

    // A screen-only moment fades the bubble out at its place, ring and shadow with it.
    const std::vector<CameraMoment> off{moment(10, 16, L::screenOnly)};
    for (double t : {9.8, 10.0, 10.2}) {
        const CameraLayoutState s = layoutAt(off, t, 1920, 1080, bubble, CameraShape::circle, true);
        EXPECT_TRUE(rectNear(s.camera, bubble)) << t;
        EXPECT_EQ(s.decoration, 1) << t;
        EXPECT_NEAR(s.visible, 1 - smootherstep((t - 9.7) / 0.6), 1e-12) << t;
    }
}

} // namespace
} // namespace nembor
