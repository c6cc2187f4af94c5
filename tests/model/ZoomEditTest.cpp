#include "model/ZoomEdit.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

ZoomEdit zoom(double start, double end) {
    return ZoomEdit{QUuid::createUuid(), start, end, std::nullopt, std::nullopt};
}

TEST(ZoomEdit, JsonLeavesOutAbsentOptionalsAndRequiresTheRest) {
    ZoomEdit full = zoom(1.5, 4);
    full.depth = 2.2;
    full.focus = FocusPoint{0.25, 0.75};
    EXPECT_EQ(decodeJsonBytes<ZoomEdit>(encodePackageJson(full)).value(), full);

    const ZoomEdit plain = zoom(1, 2);
    const QByteArray bytes = encodePackageJson(plain);
    EXPECT_FALSE(bytes.contains("depth"));
    EXPECT_FALSE(bytes.contains("focus"));
    EXPECT_EQ(decodeJsonBytes<ZoomEdit>(bytes).value(), plain);

    const auto nulls = decodeJsonBytes<ZoomEdit>(
        R"({"id":"A0000000-0000-4000-8000-000000000001","start":1,"end":2,"depth":null,"focus":null})");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_FALSE(nulls->depth || nulls->focus);

    for (const char* bad :
         {R"({"start":1,"end":2})", R"({"id":"A0000000-0000-4000-8000-000000000001","start":1})",
          R"({"id":"A0000000","start":1,"end":2})",
          R"({"id":"A0000000-0000-4000-8000-000000000001","start":1,"end":2,"focus":{"x":1}})"})
        EXPECT_FALSE(decodeJsonBytes<ZoomEdit>(QByteArray(bad)).has_value()) << bad;
}

TEST(ZoomEdits, ZoomToAddFitsUpToThreeSecondsBetweenNeighbours) {
    struct Case {
        std::vector<std::pair<double, double>> zooms;
        double duration, playhead;
        std::optional<std::pair<double, double>> added;
    };
    const Case cases[] = {
        {{}, 10, 4, {{4, 7}}},
        {{}, 10, 8.5, {{7, 10}}},
        {{}, 10, 9.8, {{7, 10}}},
        {{}, 10, -2, {{0, 3}}},
        {{}, 10, 14, {{7, 10}}},
        {{}, 0.5, 0.2, std::nullopt},
        {{{2, 5}, {6, 9}}, 20, 5.5, {{5, 6}}},
        {{{2, 5}, {5.4, 9}}, 20, 5.2, std::nullopt},
        {{{2, 5}}, 20, 2, std::nullopt}, // at a zoom's start: inside it
        {{{2, 5}}, 20, 5, {{5, 8}}},     // at its end: begins there
        {{{6, 9}, {2, 5}}, 20, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<ZoomEdit> zooms;
        for (const auto& [s, e] : c.zooms)
            zooms.push_back(zoom(s, e));
        const auto added = ZoomEdits::zoomToAdd(zooms, c.playhead, c.duration);
        ASSERT_EQ(added.has_value(), c.added.has_value()) << c.playhead;
        if (!added) continue;
        EXPECT_DOUBLE_EQ(added->start, c.added->first) << c.playhead;
        EXPECT_DOUBLE_EQ(added->end, c.added->second) << c.playhead;
        EXPECT_FALSE(added->id.isNull());
        EXPECT_FALSE(added->depth || added->focus);
    }
}

TEST(ZoomEdits, FromRangesGivesStableIdsByIndex) {
    std::vector<ZoomEdits::TimeRange> ranges;
    for (int i = 0; i < 11; ++i)
        ranges.push_back({double(i), i + 0.5});
    const auto zooms = ZoomEdits::fromRanges(ranges);
    ASSERT_EQ(zooms.size(), 11u);
    EXPECT_EQ(uuidToJsonText(zooms[0].id), QStringLiteral("A0000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(uuidToJsonText(zooms[2].id), QStringLiteral("A0000000-0000-4000-8000-000000000002"));
    EXPECT_EQ(uuidToJsonText(zooms[10].id), QStringLiteral("A0000000-0000-4000-8000-00000000000A"));
    EXPECT_EQ(zooms[10].start, 10);
    EXPECT_EQ(zooms[10].end, 10.5);
    EXPECT_FALSE(zooms[3].depth || zooms[3].focus);
    EXPECT_EQ(ZoomEdits::fromRanges(ranges), zooms);
}

TEST(ZoomEdits, MoveKeepsTheZoomInsideItsRoom) {
    const ZoomEdit left = zoom(1, 3), middle = zoom(3.5, 5.5), right = zoom(6, 8);
    const std::vector<ZoomEdit> unsorted{right, middle, left};
    struct Case {
        double delta;
        double start, end;
    };
    for (const Case c : {Case{5, 4, 6}, Case{-5, 3, 5}, Case{0.25, 3.75, 5.75}}) {
        const auto moved = ZoomEdits::move(unsorted, middle.id, c.delta, 20);
        ASSERT_EQ(moved.size(), 3u);
        EXPECT_EQ(moved[0], left);
        EXPECT_EQ(moved[2], right);
        EXPECT_EQ(moved[1].id, middle.id);
        EXPECT_DOUBLE_EQ(moved[1].start, c.start) << c.delta;
        EXPECT_DOUBLE_EQ(moved[1].end, c.end) << c.delta;
    }
    // A zoom longer than its room is shortened to it; the last zoom stops at the duration.
    const ZoomEdit wide = zoom(2, 9);
    auto moved = ZoomEdits::move({zoom(0, 3), wide, zoom(6, 8)}, wide.id, 0, 20);
    EXPECT_DOUBLE_EQ(moved[1].start, 3);
    EXPECT_DOUBLE_EQ(moved[1].end, 6);
    moved = ZoomEdits::move({right}, right.id, 30, 10);
    EXPECT_DOUBLE_EQ(moved[0].start, 8);
    EXPECT_DOUBLE_EQ(moved[0].end, 10);
    EXPECT_EQ(ZoomEdits::move(unsorted, QUuid::createUuid(), 1, 20), (std::vector{left, middle, right}));
}

TEST(ZoomEdits, RoomAndResizeRespectNeighboursAndShortestLength) {
    const ZoomEdit target = zoom(4, 7);
    const std::vector<ZoomEdit> zooms{zoom(1, 3), target, zoom(9, 12)};
    const auto r = ZoomEdits::room(1, zooms, 20);
    EXPECT_EQ(r.lo, 3);
    EXPECT_EQ(r.hi, 9);
    EXPECT_EQ(ZoomEdits::room(0, zooms, 20).lo, 0);
    EXPECT_EQ(ZoomEdits::room(2, zooms, 20).hi, 20);
    EXPECT_EQ(ZoomEdits::room(2, zooms, 5).hi, 7); // never below lo

    struct Case {
        ZoomEdits::Edge edge;
        double to;
        double start, end;
    };
    const Case cases[] = {
        {ZoomEdits::Edge::end, 4.2, 4, 4.6}, {ZoomEdits::Edge::start, 9, 6.4, 7},
        {ZoomEdits::Edge::end, 15, 4, 9},    {ZoomEdits::Edge::start, 0, 3, 7},
        {ZoomEdits::Edge::end, 8, 4, 8},
    };
    for (const auto& c : cases) {
        const auto resized = ZoomEdits::resize(zooms, target.id, c.edge, c.to, 20);
        EXPECT_DOUBLE_EQ(resized[1].start, c.start) << c.to;
        EXPECT_DOUBLE_EQ(resized[1].end, c.end) << c.to;
    }
}

} // namespace
} // namespace nembor
