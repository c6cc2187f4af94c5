#include "render/SpeedBadge.h"

#include "render/Easing.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Ranges laid end to end after the intro: (source start, source end, output length, continues).
EditMap mapOf(std::vector<EditMap::Range> ranges, double intro = 0, double outro = 0) {
    EditMap map;
    map.intro = intro;
    map.outro = outro;
    double at = intro;
    for (EditMap::Range& r : ranges) {
        r.outputStart = at;
        at += r.outputLength;
    }
    map.ranges = std::move(ranges);
    map.duration = at + outro;
    return map;
}

EditMap::Range range(double start, double end, double outputLength, bool continues = false) {
    return {start, end, 0, outputLength, continues};
}

TEST(SpeedBadge, TextToOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {2.0, "2×"}, {1.5, "1.5×"}, {1.96, "2×"}, {1.04, "1×"}, {1.02, "1×"}, {1.25, "1.3×"}, {16, "16×"}, {2.35, "2.4×"},
    };
    for (auto [speed, text] : cases) EXPECT_EQ(SpeedBadge::text(speed), QString::fromUtf8(text)) << speed;
}

TEST(SpeedBadge, ShowsWhileAFastRangePlays) {
    // 1.01× is not fast; 1.02× is, and reads 1×.
    EXPECT_FALSE(SpeedBadge::speedAt(mapOf({range(0, 10.1, 10)}), 5));
    const auto slightly = SpeedBadge::speedAt(mapOf({range(0, 10.2, 10)}), 5);
    ASSERT_TRUE(slightly);
    EXPECT_DOUBLE_EQ(slightly->speed, 1.02);
    EXPECT_EQ(SpeedBadge::text(slightly->speed), QString::fromUtf8("1×"));

    // Intro 1 s, a 2× range of 4 output seconds, outro 1 s.
    const EditMap map = mapOf({range(0, 8, 4)}, 1, 1);
    struct Case {
        double t;
        std::optional<double> opacity;
    };
    const Case cases[] = {
        {0.5, std::nullopt},              // intro
        {1.0, 0},                         // fading in
        {1.1, smootherstep(0.5)},
        {3.0, 1},
        {4.9, smootherstep(0.5)},         // fading out
        {5.0, std::nullopt},              // outro
    };
    for (const Case& c : cases) {
        const auto reading = SpeedBadge::speedAt(map, c.t);
        ASSERT_EQ(reading.has_value(), c.opacity.has_value()) << c.t;
        if (!reading) continue;
        EXPECT_DOUBLE_EQ(reading->speed, 2) << c.t;
        EXPECT_NEAR(reading->opacity, *c.opacity, 1e-12) << c.t;
    }

    // A fast range of 0.3 s never reaches full opacity.
    const auto brief = SpeedBadge::speedAt(mapOf({range(0, 4, 4), range(4, 5.2, 0.3, true)}), 4.15);
    ASSERT_TRUE(brief);
    EXPECT_NEAR(brief->opacity, smootherstep(0.75) * smootherstep(0.75), 1e-12);

    EXPECT_FALSE(SpeedBadge::speedAt(EditMap{}, 0));
}

TEST(SpeedBadge, StaysAcrossAJoinOfFastRanges) {
    // 2× then 3× directly after: one continuous badge at the join.
    const EditMap joined = mapOf({range(0, 4, 2), range(4, 10, 2, true)});
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 1.99)->opacity, 1);
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 2.0)->opacity, 1);
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 2.0)->speed, 3);

    // The second at normal speed: the badge fades out at the join.
    const EditMap slows = mapOf({range(0, 4, 2), range(4, 6, 2, true)});
    EXPECT_NEAR(SpeedBadge::speedAt(slows, 1.9)->opacity, smootherstep(0.5), 1e-12);
    EXPECT_FALSE(SpeedBadge::speedAt(slows, 2.0));

    // Two fast ranges with a cut between them fade out and in again.
    const EditMap cut = mapOf({range(0, 4, 2), range(10, 14, 2)});
    EXPECT_NEAR(SpeedBadge::speedAt(cut, 1.9)->opacity, smootherstep(0.5), 1e-12);
    EXPECT_NEAR(SpeedBadge::speedAt(cut, 2.0)->opacity, 0, 1e-12);
}

} // namespace
} // namespace nembor
