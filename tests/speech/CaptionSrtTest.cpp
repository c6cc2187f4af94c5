#include "speech/Captions.h"
#include "model/CaptionCue.h"

#include "model/EditMap.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

CaptionCue cue(double start, double end, const char* text) {
    return CaptionCue{QUuid::createUuid(), start, end, QString::fromUtf8(text), std::nullopt};
}

TEST(CaptionCueSrt, BlocksInOutputTimeNumberedAsWritten) {
    // A 10 s recording whose part from 2 s to 4 s is left out.
    EditList edits;
    edits.splits = {2, 4};
    edits.removed = {2};
    const EditMap map(edits, 10, 0, 0);

    const std::vector<CaptionCue> cues{
        cue(3, 5, "late start"), // starts inside the left-out part
        cue(2.2, 3.8, "gone"),   // wholly left out: no number
        cue(0.5, 1.5, "one"),    // before the cut, unchanged
        cue(6, 6.04, "tiny"),    // 0.05 s or less: skipped
        cue(1.8, 4.5, "spans"),  // across the cut: one block
    };
    EXPECT_EQ(Captions::srt(cues, map), u"1\n00:00:00,500 --> 00:00:01,500\none\n\n"
                                        u"2\n00:00:01,800 --> 00:00:02,500\nspans\n\n"
                                        u"3\n00:00:02,000 --> 00:00:03,000\nlate start\n"_qs);

    EXPECT_EQ(Captions::srt({}, map), QString());
    EXPECT_EQ(Captions::srt({cue(2.5, 3.5, "gone")}, map), QString());
}

TEST(CaptionCueSrt, IntroShiftsEveryBlock) {
    const EditMap map(EditList{}, 10, 2, 0);
    EXPECT_EQ(Captions::srt({cue(1, 2, "a")}, map), u"1\n00:00:03,000 --> 00:00:04,000\na\n"_qs);
}

TEST(CaptionCueSrt, EditedTextsNeverBreakTheBlocks) {
    const EditMap map(EditList{}, 10, 0, 0);
    // Blank lines inside a text would end its block early; a text with nothing to show takes no
    // number.
    EXPECT_EQ(Captions::srt({cue(1, 2, "first\n\n  \r\nsecond"), cue(3, 4, " \n "), cue(5, 6, "")}, map),
              u"1\n00:00:01,000 --> 00:00:02,000\nfirst\nsecond\n"_qs);
}

} // namespace
} // namespace nembor
