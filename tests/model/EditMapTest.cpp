#include "model/EditMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace nembor {
namespace {

using Range = EditMap::Range;
using Cut = EditMap::Cut;

double t600(std::int64_t ticks) {
    return double(ticks) / 600;
}

EditList splitAt(std::initializer_list<double> points, double duration = 10) {
    EditList edits;
    for (double t : points)
        edits.split(t, duration);
    return edits;
}

// Every time of a built map is whole ticks, and the ranges lie end to end between the cards.
void expectInvariants(const EditMap& map, const std::string& what) {
    const auto whole = [](double seconds) { return std::round(seconds * 600) / 600 == seconds; };
    ASSERT_FALSE(map.ranges.empty()) << what;
    EXPECT_TRUE(whole(map.intro) && whole(map.outro) && whole(map.duration)) << what;
    double cursor = map.intro;
    for (const Range& r : map.ranges) {
        EXPECT_TRUE(whole(r.start) && whole(r.end) && whole(r.outputStart) && whole(r.outputLength)) << what;
        EXPECT_LT(r.start, r.end) << what;
        EXPECT_GE(r.outputLength, 1.0 / 600) << what;
        EXPECT_EQ(std::llround(r.outputStart * 600), std::llround(cursor * 600)) << what;
        cursor = r.outputStart + r.outputLength;
    }
    EXPECT_EQ(std::llround(map.duration * 600), std::llround((cursor + map.outro) * 600)) << what;
}

TEST(EditMap, EmptyEditsGiveOneRangeBetweenTheCards) {
    const EditMap map(EditList{}, 10, 2, 3);
    EXPECT_EQ(map.ranges, (std::vector<Range>{{0, 10, 2, 10, false}}));
    EXPECT_EQ(map.intro, 2);
    EXPECT_EQ(map.outro, 3);
    EXPECT_EQ(map.duration, 15);
    EXPECT_TRUE(map.cuts.empty());

    const EditMap negativeIntro(EditList{}, 10, -1, 0);
    EXPECT_EQ(negativeIntro.intro, 0);
    EXPECT_EQ(negativeIntro.ranges.front().outputStart, 0);
    EXPECT_EQ(negativeIntro.duration, 10);
}

TEST(EditMap, SpeedChangesContinueAndLeftOutStretchesCut) {
    EditList edits = splitAt({2, 4, 6});
    edits.setSpeed(2, 2);
    edits.toggleRemoved(4, 10);
    const EditMap map(edits, 10, 1, 0);
    EXPECT_EQ(map.ranges,
              (std::vector<Range>{{0, 2, 1, 2, false}, {2, 4, 3, 1, true}, {6, 10, 4, 4, false}}));
    EXPECT_EQ(map.cuts, (std::vector<Cut>{{4, 4, 6, 1, 4}}));
    EXPECT_EQ(map.duration, 8);
}

TEST(EditMap, PartsAreRoundedToTicks) {
    struct Case {
        std::int64_t lengthTicks;
        double speed;
        std::int64_t outputTicks;
    };
    const Case cases[] = {{1, 16, 1},        {3, 2, 2}, {5, 2, 3},
                          {600, 0.25, 2400}, {7, 3, 2}, {600, 1.0000000001, 600}};
    for (const Case& c : cases) {
        EditList edits;
        edits.trimEnd = t600(c.lengthTicks);
        edits.setSpeed(c.speed, 0);
        if (c.speed < 1.001) edits.speeds = {{0, c.speed}}; // bypass the normal-speed rule
        const EditMap map(edits, 10, 0, 0);
        ASSERT_EQ(map.ranges.size(), 1u);
        EXPECT_EQ(map.ranges[0].outputLength, t600(c.outputTicks)) << c.lengthTicks << " at " << c.speed;
    }

    // Ends land on the nearest tick, halves away from zero.
    EXPECT_EQ(roundToTicks(0.5 / 600), 1);
    EXPECT_EQ(roundToTicks(-0.5 / 600), -1);
    EXPECT_EQ(roundToTicks(1.49 / 600), 1);
    EXPECT_EQ(roundToTicks(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(roundToTicks(std::numeric_limits<double>::infinity()), 0);
}

TEST(EditMap, VanishingPartsFallBackToTheWholeRecording) {
    EditList tiny;
    tiny.trimStart = 1.0001;
    tiny.trimEnd = 1.0004; // both round to tick 600
    const EditMap map(tiny, 10, 0.5, 0);
    EXPECT_EQ(map.ranges, (std::vector<Range>{{0, 10, 0.5, 10, false}}));

    const EditMap noRecording(EditList{}, 0, 0, 0);
    EXPECT_EQ(noRecording.ranges, (std::vector<Range>{{0, t600(1), 0, t600(1), false}}));
}

TEST(EditMap, OddTimesAndSpeedsStillGiveWholeTicks) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0, 30);
    std::uniform_real_distribution<double> speed(0.25, 16);
    for (int round = 0; round < 200; ++round) {
        EditList edits;
        for (int i = 0; i < 12; ++i)
            edits.split(time(random), 30);
        for (const auto& s : edits.segments(30)) {
            if (random() % 3 == 0) edits.setSpeed(speed(random), s.start);
            if (random() % 4 == 0) edits.toggleRemoved(s.start, 30);
        }
        edits.setTrim(time(random) / 4, 30 - time(random) / 4, 30);
        const EditMap map(edits, 30, time(random) / 10, time(random) / 10);
        expectInvariants(map, "round " + std::to_string(round));
    }

    // Values from a hand-edited file do not stop the build.
    EditList odd;
    odd.splits = {2, 4, 6};
    odd.speeds = {{0, 0}, {2, -3}, {4, std::numeric_limits<double>::quiet_NaN()}, {6, 1e-300}};
    const EditMap map(odd, 8, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN());
    expectInvariants(map, "odd values");
    EXPECT_EQ(map.ranges[0].outputLength, 2);
    EXPECT_EQ(map.outro, 0);
}

TEST(EditMap, OutputTimeOfSourceTimes) {
    EditList edits = splitAt({2, 4, 6});
    edits.setSpeed(2, 4);
    edits.toggleRemoved(2, 10);
    edits.setTrim(1, 9, 10);
    // Ranges: 1-2 at output 3, 4-6 at 4 (speed 2, length 1), 6-9 at 5; outro 1.
    const EditMap map(edits, 10, 3, 1);
    struct Case {
        double source, output;
    };
    const Case cases[] = {
        {0, 3},     {1, 3},   {1.5, 3.5}, {2, 4},   // the end of a range belongs to it
        {3, 4},     {5, 4.5}, {6, 5},               // a left-out time maps to the next range
        {7.5, 6.5}, {9, 8},   {9.5, 8},   {100, 8}, // after the last range: the outro's start
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(map.outputTime(c.source), c.output) << c.source;
    EXPECT_EQ(EditMap().outputTime(5), 0);
}

TEST(EditMap, SourceTimeAndRateOfOutputTimes) {
    EditList edits = splitAt({2, 4, 6});
    edits.setSpeed(2, 4);
    edits.toggleRemoved(2, 10);
    edits.setTrim(1, 9, 10);
    const EditMap map(edits, 10, 3, 1);
    struct Case {
        double output, source, rate;
    };
    const Case cases[] = {
        {0, 1, 1},  {2.9, 1, 1},   {3, 1, 1}, {3.5, 1.5, 1}, // inside the intro: the first kept time
        {4, 4, 2},  {4.5, 5, 2},                             // an output end belongs to the next range
        {5, 6, 1},  {7.9, 8.9, 1}, {8, 9, 1}, {8.5, 9, 1},   // inside the outro: the last kept time
        {50, 9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(map.sourceTime(c.output), c.source) << c.output;
        EXPECT_DOUBLE_EQ(map.rate(c.output), c.rate) << c.output;
    }
    EXPECT_EQ(EditMap().sourceTime(5), 0);
    EXPECT_EQ(EditMap().rate(5), 1);

    // The rate is the speed after rounding: 3 ticks at 2 play in 2 ticks.
    EditList odd;
    odd.trimEnd = t600(3);
    odd.setSpeed(2, 0);
    EXPECT_DOUBLE_EQ(EditMap(odd, 10, 0, 0).rate(0), 1.5);
}

TEST(EditMap, CardAndFastSpansMergeWhereTheyMeet) {
    EditList edits = splitAt({2, 4, 6, 8});
    edits.setSpeed(4, 0); // fast and right after the intro
    edits.setSpeed(2, 2); // exactly double speed does not count
    edits.setSpeed(3, 6); // fast
    const EditMap map(edits, 10, 1, 2);
    const auto& r = map.ranges;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(map.cardAndFastSpans(),
              (std::vector<ClosedRange>{{0, 1.5},
                                        {r[3].outputStart, r[3].outputStart + r[3].outputLength},
                                        {map.duration - 2, map.duration}}));

    // A fast last range and the outro become one span.
    edits.toggleRemoved(8, 10);
    const EditMap fastEnd(edits, 10, 0, 2);
    EXPECT_EQ(fastEnd.cardAndFastSpans(),
              (std::vector<ClosedRange>{{0, 0.5}, {fastEnd.ranges[3].outputStart, fastEnd.duration}}));
    EXPECT_TRUE(EditMap(EditList{}, 10, 0, 0).cardAndFastSpans().empty());
}

} // namespace
} // namespace nembor
