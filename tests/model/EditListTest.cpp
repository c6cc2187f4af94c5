#include "model/EditList.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Segment = EditList::Segment;
using Speed = EditList::Speed;

EditList splitAt(std::initializer_list<double> points, double duration = 10) {
    EditList edits;
    for (double t : points)
        edits.split(t, duration);
    return edits;
}

TEST(EditList, SegmentsCoverTheTrimmedPartWithMarksMatchedNearTheirStarts) {
    EditList empty;
    EXPECT_EQ(empty.segments(10), (std::vector<Segment>{{0, 10, false, 1}}));

    EditList edits;
    edits.trimStart = -1; // counts as 0
    edits.trimEnd = 9;
    edits.splits = {8.99, 4, 2, 0.02, 4}; // unsorted; equal splits stay; near the ends ignored
    edits.removed = {2.029};
    edits.speeds = {{3.99, 2}, {4.01, 3}};
    EXPECT_EQ(edits.segments(10),
              (std::vector<Segment>{{0, 2, false, 1}, {2, 4, true, 1}, {4, 4, false, 2}, {4, 9, false, 2}}));

    EditList pastEnd;
    pastEnd.trimStart = 12;
    EXPECT_EQ(pastEnd.segments(10), (std::vector<Segment>{{10, 10, false, 1}}));
    EditList crossed;
    crossed.trimStart = 5;
    crossed.trimEnd = 3;
    EXPECT_EQ(crossed.segments(10), (std::vector<Segment>{{5, 5, false, 1}}));
}

TEST(EditList, KeptPartsJoinSameSpeedsAndKeptRangesJoinAnySpeed) {
    EditList edits = splitAt({2, 4, 6, 8});
    edits.removed = {4};
    edits.setSpeed(2, 6);
    edits.setSpeed(2, 8);
    EXPECT_EQ(edits.keptParts(10), (std::vector<EditList::Part>{{0, 4, 1}, {6, 10, 2}}));
    edits.setSpeed(1, 8);
    EXPECT_EQ(edits.keptParts(10), (std::vector<EditList::Part>{{0, 4, 1}, {6, 8, 2}, {8, 10, 1}}));
    EXPECT_EQ(edits.keptRanges(10), (std::vector<ClosedRange>{{0, 4}, {6, 10}}));
}

TEST(EditList, SplitNeedsRoomOnBothSidesAndNoNeighbour) {
    struct Case {
        double t;
        bool added;
    };
    EditList base;
    base.trimStart = 1;
    base.trimEnd = 9;
    base.splits = {5};
    const Case cases[] = {{1.02, false}, {1.03, false}, {1.031, true},  {8.97, false},
                          {8.969, true}, {5.02, false}, {4.971, false}, {5.031, true}};
    for (const Case& c : cases) {
        EditList edits = base;
        edits.split(c.t, 10);
        EXPECT_EQ(edits.splits.size(), c.added ? 2u : 1u) << c.t;
        EXPECT_TRUE(std::ranges::is_sorted(edits.splits)) << c.t;
    }
}

TEST(EditList, SplitHalvesKeepTheLeftOutMarkAndSpeed) {
    EditList edits = splitAt({5});
    edits.toggleRemoved(0, 10);
    edits.setSpeed(2, 5);
    edits.split(2, 10);
    edits.split(7, 10);
    EXPECT_EQ(edits.splits, (std::vector<double>{2, 5, 7}));
    EXPECT_EQ(edits.segments(10),
              (std::vector<Segment>{{0, 2, true, 1}, {2, 5, true, 1}, {5, 7, false, 2}, {7, 10, false, 2}}));
    EXPECT_EQ(edits.speeds, (std::vector<Speed>{{5, 2}, {7, 2}}));
}

TEST(EditList, SetSpeedClampsAndForgetsNormalSpeed) {
    struct Case {
        double asked;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {1.0005, std::nullopt}, {0.9995, std::nullopt}, {1.002, 1.002}, {0.1, 0.25}, {20, 16}, {2, 2}};
    for (const Case& c : cases) {
        EditList edits;
        edits.speeds = {{3.02, 4}, {1, 3}};
        edits.setSpeed(c.asked, 3);
        std::vector<Speed> expected{{1, 3}};
        if (c.stored) expected.push_back({3, *c.stored});
        EXPECT_EQ(edits.speeds, expected) << c.asked;
    }
}

TEST(EditList, TheLastKeptSegmentCannotBeLeftOut) {
    EditList edits = splitAt({5});
    edits.toggleRemoved(5, 10);
    EXPECT_EQ(edits.removed, std::vector<double>{5});
    edits.toggleRemoved(0, 10); // the other one is the last kept
    EXPECT_EQ(edits.removed, std::vector<double>{5});
    edits.toggleRemoved(5.02, 10); // restoring matches near the start
    EXPECT_TRUE(edits.removed.empty());

    EditList whole;
    whole.toggleRemoved(0, 10);
    EXPECT_TRUE(whole.removed.empty());
}

TEST(EditList, TrimsKeepHalfASecondBetweenThem) {
    struct Case {
        std::optional<double> trimEnd;
        std::optional<double> start, end;
        double trimStart;
        std::optional<double> newTrimEnd;
    };
    const Case cases[] = {
        {6, 8, std::nullopt, 5.5, 6}, // start beyond the end stops before it
        {std::nullopt, -3, std::nullopt, 0, std::nullopt},
        {std::nullopt, 20, std::nullopt, 9.5, std::nullopt},
        {std::nullopt, 4, 2, 4, 4.5},                             // end before the start stops after it
        {std::nullopt, std::nullopt, 9.9999995, 0, std::nullopt}, // at the end: untrimmed
        {std::nullopt, std::nullopt, 9.99999, 0, 9.99999},
        {7, std::nullopt, 12, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EditList edits;
        edits.trimEnd = c.trimEnd;
        edits.setTrim(c.start, c.end, 10);
        EXPECT_EQ(edits.trimStart, c.trimStart);
        EXPECT_EQ(edits.trimEnd, c.newTrimEnd);
    }
}

TEST(EditList, MovedTrimStartCarriesItsSegmentsMarks) {
    EditList edits;
    edits.speeds = {{0, 2}};
    edits.setTrim(0.02, std::nullopt, 10);
    EXPECT_EQ(edits.trimStart, 0.02);
    EXPECT_EQ(edits.speeds, (std::vector<Speed>{{0, 2}}));
    edits.setTrim(2, std::nullopt, 10);
    EXPECT_EQ(edits.speeds, (std::vector<Speed>{{2, 2}}));

    // The trim start lands in the left-out second segment: its mark follows; the first's does not.
    EditList marked = splitAt({3, 6});
    marked.removed = {0, 3};
    marked.setSpeed(3, 3);
    marked.setTrim(4, std::nullopt, 10);
    EXPECT_EQ(marked.removed, (std::vector<double>{0, 4}));
    EXPECT_EQ(marked.speeds, (std::vector<Speed>{{4, 3}}));
    EXPECT_EQ(marked.splits, (std::vector<double>{3, 6}));
    EXPECT_EQ(marked.segments(10), (std::vector<Segment>{{4, 6, true, 3}, {6, 10, false, 1}}));
}

TEST(EditList, JsonKeepsEveryFieldAndToleratesBadSpeeds) {
    EditList edits = splitAt({2, 5});
    edits.trimStart = 0.5;
    edits.trimEnd = 9;
    edits.removed = {2};
    edits.setSpeed(2, 5);
    EXPECT_EQ(decodeJson<EditList>(encodeJson(edits)).value(), edits);
    EXPECT_FALSE(encodeJson(EditList{}).toObject().contains(QLatin1String("trimEnd")));
    EXPECT_EQ(decodeJsonBytes<EditList>(R"({"trimStart":null,"unknown":1})").value(), EditList{});

    const auto stringSpeeds = decodeJsonBytes<EditList>(R"({"trimStart":1,"speeds":"fast"})");
    ASSERT_TRUE(stringSpeeds.has_value());
    EXPECT_EQ(stringSpeeds->trimStart, 1);
    EXPECT_TRUE(stringSpeeds->speeds.empty());
    // One unreadable entry costs only itself.
    const auto oneBad = decodeJsonBytes<EditList>(R"({"speeds":[{"start":1},{"start":2,"speed":3}]})");
    EXPECT_EQ(oneBad.value().speeds, (std::vector<Speed>{{2, 3}}));

    // A bad number in the cuts costs only itself, not every cut of the project.
    const auto badCuts = decodeJsonBytes<EditList>(R"({"splits":[2,"x",5,null],"removed":[1,"2",{}]})");
    ASSERT_TRUE(badCuts.has_value());
    EXPECT_EQ(badCuts->splits, (std::vector<double>{2, 5}));
    EXPECT_EQ(badCuts->removed, std::vector<double>{1});

    for (const char* bad :
         {R"({"trimStart":"0"})", R"({"trimEnd":true})", R"({"splits":3})", R"({"removed":{"a":1}})", "[]"})
        EXPECT_FALSE(decodeJsonBytes<EditList>(bad).has_value()) << bad;
}

} // namespace
} // namespace nembor
