#include "model/ProjectStyle.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

const std::vector<ClosedRange> everything{{0, 100}};

TextOverlay text(double start, double end) {
    TextOverlay t = TextOverlay::newTitle(0, 100);
    t.start = start;
    t.end = end;
    return t;
}

ZoomEdit zoom(double start, double end) {
    return ZoomEdit{QUuid::createUuid(), start, end, std::nullopt, std::nullopt};
}

TEST(RemovingRanges, TextsAndCalloutsMoveToTheCutsEdges) {
    struct Case {
        double start, end, cutLower, cutUpper, newStart, newEnd;
    };
    const Case cases[] = {
        {4, 6, 3, 8, 8, 10},  // wholly inside: plays right after the cut, same length
        {4, 10, 3, 8, 8, 10}, // starts inside
        {1, 5, 3, 8, 1, 3},   // ends inside
        {1, 10, 3, 8, 1, 10}, // the cut lies inside the item
        {9, 12, 3, 8, 9, 12}, // apart
        {5, 5, 3, 8, 8, 8},   // no length, inside: moves after the cut
        {5, 3, 3, 8, 8, 3},   // ends before the cut begins, starts in it: only the start moves
    };
    for (const auto& c : cases) {
        ProjectStyle s;
        s.texts = {text(c.start, c.end)};
        Callout callout;
        callout.start = c.start;
        callout.end = c.end;
        s.callouts = {callout};
        const ProjectStyle out = s.removingRanges({{c.cutLower, c.cutUpper}}, everything);
        EXPECT_DOUBLE_EQ(out.texts[0].start, c.newStart) << c.start << "-" << c.end;
        EXPECT_DOUBLE_EQ(out.texts[0].end, c.newEnd) << c.start << "-" << c.end;
        EXPECT_DOUBLE_EQ(out.callouts[0].start, c.newStart);
        EXPECT_DOUBLE_EQ(out.callouts[0].end, c.newEnd);
    }
}

TEST(RemovingRanges, OnlyItemsVisibleBeforeAreTouchedAndCutsApplyInOrder) {
    ProjectStyle s;
    s.texts = {text(4, 6)};
    // The text lay in a stretch already left out: kept ranges do not reach it.
    EXPECT_EQ(s.removingRanges({{3, 8}}, {{0, 3}, {8, 20}}).texts[0].start, 4);

    // Two cuts, given out of order: the second sees the first one's result.
    s.texts = {text(3.5, 4.8)};
    const ProjectStyle out = s.removingRanges({{4.5, 6}, {3, 4}}, everything);
    EXPECT_DOUBLE_EQ(out.texts[0].start, 4);
    EXPECT_DOUBLE_EQ(out.texts[0].end, 4.5);

    EXPECT_EQ(s.removingRanges({}, {}), s);
}

TEST(RemovingRanges, ZoomsKeepTheirTimesWhenTooShortOrOverlapping) {
    struct Case {
        std::vector<std::pair<double, double>> zooms;
        double cutLower, cutUpper;
        std::pair<double, double> first;
    };
    const Case cases[] = {
        {{{5, 6}}, 5.5, 8, {5, 6}},               // would be 0.5 s long
        {{{5, 7}}, 5.5, 8, {5, 7}},               // would be 0.5 s long
        {{{2, 6}}, 5.5, 8, {2, 5.5}},             // cut short
        {{{2, 6}, {5.7, 5.9}}, 5.5, 8, {2, 5.5}}, // the other zoom lies where the first no longer reaches
        {{{4, 5}}, 3, 8, {8, 9}},                 // moved after the cut
        {{{4, 5}, {8.5, 10}}, 3, 8, {4, 5}},      // moving it would overlap the next zoom
    };
    for (const auto& c : cases) {
        ProjectStyle s;
        s.zooms = std::vector<ZoomEdit>{};
        for (auto [a, b] : c.zooms)
            s.zooms->push_back(zoom(a, b));
        const ProjectStyle out = s.removingRanges({{c.cutLower, c.cutUpper}}, everything);
        EXPECT_DOUBLE_EQ(out.zooms->front().start, c.first.first) << c.zooms.front().first;
        EXPECT_DOUBLE_EQ(out.zooms->front().end, c.first.second) << c.zooms.front().first;
    }
    ProjectStyle none;
    EXPECT_FALSE(none.removingRanges({{1, 2}}, everything).zooms.has_value());
}

TEST(RemovingRanges, CaptionWordsFollowTheirCue) {
    ProjectStyle s;
    s.captions = {
        CaptionCue{QUuid::createUuid(), 10, 12, u"a b"_qs,
                   std::vector<CaptionCue::Word>{{u"a"_qs, 10, 11, false}, {u"b"_qs, 11, 12, true}}}};

    const ProjectStyle moved = s.removingRanges({{9, 12.5}}, everything);
    const CaptionCue& m = moved.captions[0];
    EXPECT_DOUBLE_EQ(m.start, 12.5);
    EXPECT_DOUBLE_EQ(m.end, 14.5);
    EXPECT_DOUBLE_EQ((*m.words)[0].start, 12.5);
    EXPECT_DOUBLE_EQ((*m.words)[0].end, 13.5);
    EXPECT_DOUBLE_EQ((*m.words)[1].start, 13.5);
    EXPECT_DOUBLE_EQ((*m.words)[1].end, 14.5);

    const ProjectStyle shortened = s.removingRanges({{11.5, 13}}, everything);
    const CaptionCue& c = shortened.captions[0];
    EXPECT_DOUBLE_EQ(c.end, 11.5);
    EXPECT_DOUBLE_EQ((*c.words)[0].end, 11);
    EXPECT_DOUBLE_EQ((*c.words)[1].start, 11);
    EXPECT_DOUBLE_EQ((*c.words)[1].end, 11.5);

    s.captions[0].words.reset();
    EXPECT_FALSE(s.removingRanges({{9, 12.5}}, everything).captions[0].words.has_value());
}

TEST(RemovingRanges, ChaptersInACutMoveToItsEnd) {
    ProjectStyle s;
    s.chapters = {Chapter{QUuid::createUuid(), 5, u"a"_qs}, Chapter{QUuid::createUuid(), 7, u"b"_qs},
                  Chapter{QUuid::createUuid(), 4.9, u"c"_qs}};
    const ProjectStyle out = s.removingRanges({{5, 7}}, everything);
    EXPECT_EQ(out.chapters[0].time, 7);
    EXPECT_EQ(out.chapters[1].time, 7);
    EXPECT_EQ(out.chapters[2].time, 4.9);
}

TEST(RemovingRanges, OtherPartsOfTheStylePassThrough) {
    ProjectStyle s;
    BlurRegion blur;
    blur.start = 4;
    blur.end = 6;
    s.blurs = {blur};
    s.cameraMoments = {CameraMoment{QUuid::createUuid(), CameraMoment::Layout::cameraOnly, 4, 6}};
    const ProjectStyle out = s.removingRanges({{3, 8}}, everything);
    EXPECT_EQ(out.blurs, s.blurs);
    EXPECT_EQ(out.cameraMoments, s.cameraMoments);
}

TEST(EditListRemovedRanges, NeighboursJoinAndTouchingIsNotOverlapping) {
    EditList edits;
    edits.splits = {2, 3, 5};
    edits.removed = {2, 3};
    const std::vector<ClosedRange> joined{{2, 5}};
    EXPECT_EQ(edits.removedRanges(10, {{4, 4.5}}), joined);
    EXPECT_TRUE(edits.removedRanges(10, {{5, 6}}).empty());
    EXPECT_EQ(edits.removedRanges(10, {{1, 2.5}, {4, 6}}), joined);
    EXPECT_TRUE(EditList{}.removedRanges(10, {{0, 10}}).empty());
}

} // namespace
} // namespace nembor
