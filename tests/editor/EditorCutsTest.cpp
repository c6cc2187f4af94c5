// Segments of the timeline: split, leave out, put back, trim and speed, each its own undo step.

#include "EditorFixture.h"

namespace nembor::test {
namespace {

using EditorCutsTest = EditorTest;

TEST_F(EditorCutsTest, SplitIsAllowedStrictlyInsideTheTrimmedRange) {
    open(false);
    model->setTrim(1, 8);
    struct Case {
        double playhead;
        bool allowed;
    };
    for (const Case c :
         {Case{1.02, false}, Case{1.04, true}, Case{5, true}, Case{7.96, true}, Case{7.98, false}}) {
        model->seek(c.playhead);
        ASSERT_NEAR(model->currentTime(), c.playhead, 1e-9);
        EXPECT_EQ(model->canSplit(), c.allowed) << c.playhead;
    }
    // A trim end beyond the recording counts as its end.
    ProjectStyle style = model->style();
    style.edits.trimStart = 0;
    style.edits.trimEnd = 50;
    model->setStyle(style);
    model->seek(9.98);
    EXPECT_FALSE(model->canSplit());
}

TEST_F(EditorCutsTest, SplittingKeepsTheSpeedAndSelectsThePieceAtThePlayhead) {
    open(false);
    model->seek(4);
    model->splitAtPlayhead();
    EXPECT_EQ(model->selectedSegmentStart(), 4.0);
    model->setSelectedSegmentSpeed(2);
    model->seek(6);
    ASSERT_DOUBLE_EQ(model->currentTime(), 6);
    model->splitAtPlayhead();
    EXPECT_EQ(model->selectedSegmentStart(), 6.0);
    EXPECT_EQ(model->style().edits.segments(10),
              (std::vector<EditList::Segment>{{0, 4, false, 1}, {4, 6, false, 2}, {6, 10, false, 2}}));
    // Every one of these edits is its own step, even right after one another.
    EXPECT_EQ(undo.undoCount(), 3);
    undo.undo();
    EXPECT_EQ(model->style().edits.segments(10).size(), 2u);
}

TEST_F(EditorCutsTest, TheLastKeptSegmentCannotBeLeftOut) {
    open(false);
    model->seek(5);
    model->toggleSelectedSegmentRemoved();
    EXPECT_TRUE(model->style().edits.removed.empty());
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(model->selectedSegmentStart(), 0.0);
}

TEST_F(EditorCutsTest, SpeedRulesAndReset) {
    open(false);
    model->seek(5);
    model->splitAtPlayhead();
    model->toggleSelectedSegmentRemoved(); // 5–10 left out
    model->setSelectedSegmentSpeed(3);     // on a left-out segment: nothing
    EXPECT_TRUE(model->style().edits.speeds.empty());

    model->selectSegment(1);
    model->setSelectedSegmentSpeed(3);
    EXPECT_EQ(model->style().edits.speeds, (std::vector<EditList::Speed>{{0, 3}}));
    model->setSelectedSegmentSpeed(1); // normal speed leaves no entry
    EXPECT_TRUE(model->style().edits.speeds.empty());

    const int steps = undo.undoCount();
    model->resetSpeeds(); // nothing to reset: no step
    EXPECT_EQ(undo.undoCount(), steps);
    model->setSelectedSegmentSpeed(0.5);
    model->resetSpeeds();
    EXPECT_TRUE(model->style().edits.speeds.empty());
    EXPECT_EQ(model->style().edits.removed, std::vector<double>{5});
    EXPECT_EQ(undo.undoCount(), steps + 2);
}

TEST_F(EditorCutsTest, SelectedSegmentFallsBackToThePlayheadThenTheLast) {
    open(false);
    model->seek(5);
    model->splitAtPlayhead();
    model->selectSegment(7);
    EXPECT_EQ(model->selectedSegment()->start, 5);
    // Trimming away the selected segment's start: the segment under the playhead.
    model->setTrim(std::nullopt, 4);
    model->seek(2);
    EXPECT_EQ(model->selectedSegment()->start, 0);
    // At the very end of the trimmed range no segment holds the playhead: the last one.
    model->setSelectedSegmentStart(std::nullopt);
    model->seek(10);
    ASSERT_DOUBLE_EQ(model->currentTime(), 4);
    EXPECT_EQ(model->selectedSegment()->end, 4);
    // A time in no segment clears the selection.
    model->selectSegment(9);
    EXPECT_FALSE(model->selectedSegmentStart());
}

} // namespace
} // namespace nembor::test
