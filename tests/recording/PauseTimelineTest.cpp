#include "model/PauseTimeline.h"
#include "model/CaptureMode.h"
#include "recording/PauseReason.h"
#include "recording/MediaPauses.h"
#include "model/PointerLog.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(PauseTimelineTest, OpensOnePauseAndClosesItNeverNegative) {
    PauseTimeline timeline;
    timeline.resume(3); // nothing open: nothing changes
    EXPECT_TRUE(timeline.pauses.empty());
    timeline.pause(10);
    timeline.pause(12); // already open: keeps the first start
    ASSERT_EQ(timeline.pauses.size(), 1u);
    EXPECT_EQ(timeline.pauses[0].start, 10);
    timeline.resume(8); // before the start: zero length
    EXPECT_EQ(timeline.pauses[0].end, 10);
    timeline.resume(20); // already closed: nothing changes
    EXPECT_EQ(timeline.pauses[0].end, 10);
}

TEST(PauseTimelineTest, PausedAndActiveTimeBeforeAnInstant) {
    PauseTimeline timeline;
    EXPECT_EQ(timeline.pausedTime(7), 0);
    EXPECT_EQ(timeline.activeTime(7), 7);
    timeline.pause(10);
    timeline.resume(15);
    timeline.pause(20); // still open
    struct Case {
        double instant, paused;
    };
    for (const Case& c : {Case{10, 0}, Case{12, 2}, Case{15, 5}, Case{20, 5}, Case{23, 8}}) {
        EXPECT_DOUBLE_EQ(timeline.pausedTime(c.instant), c.paused) << c.instant;
        EXPECT_DOUBLE_EQ(timeline.activeTime(c.instant), c.instant - c.paused) << c.instant;
    }
}

// A damaged journal can hold a pause that ends before it starts: it counts as none in the paused
// time, in the movie's retiming and in the pointer log's lookup alike.
TEST(PauseTimelineTest, APauseEndingBeforeItStartsCountsAsNone) {
    const PauseTimeline timeline{{{30, 30 - 1e6}}};
    EXPECT_EQ(timeline.pausedTime(40), 0);
    EXPECT_EQ(timeline.activeTime(40), 40);
    MediaPauses media;
    media.pauses = {{30, 30 - 1e6}};
    EXPECT_EQ(media.adjusted(40), 40);
    EXPECT_EQ(media.adjustedEnd(40), 40);
    const PointerLog log =
        PointerLog::assemble({{40, 0.5, 0.5}}, {}, {}, {}, {}, {}, {}, timeline.pauses, 0, 100);
    ASSERT_EQ(log.samples.size(), 1u);
    EXPECT_EQ(log.samples[0].time, timeline.activeTime(40));
}

TEST(MediaPausesTest, RetimesAroundPauses) {
    MediaPauses pauses;
    pauses.pause(10);
    pauses.resume(15);
    EXPECT_EQ(pauses.adjusted(5), 5);
    EXPECT_EQ(pauses.adjusted(20), 15);
    EXPECT_EQ(pauses.adjusted(15), 10); // a pause's end lies after it
    EXPECT_FALSE(pauses.adjusted(10));
    EXPECT_FALSE(pauses.adjusted(12));
    // A second pause closes its gap too; the two add up.
    pauses.pause(30);
    pauses.pause(31); // already open
    EXPECT_FALSE(pauses.adjusted(40));
    EXPECT_EQ(pauses.adjustedEnd(40), 25); // inside the open pause: its start, less the first pause
    pauses.resume(32);
    EXPECT_EQ(pauses.adjusted(40), 33);
    EXPECT_EQ(pauses.adjustedEnd(12), 10);
    // A resume earlier than its pause gives a pause of zero length.
    MediaPauses zero;
    zero.pause(5);
    zero.resume(4);
    EXPECT_EQ(zero.adjusted(6), 6);
}

TEST(CaptureModeTest, RawValuesAreExactAndTextsFollowTheSwitch) {
    for (CaptureMode mode : allCaptureModes)
        EXPECT_EQ(captureModeFromRawValue(rawValue(mode)), mode);
    for (const char* wrong : {"Video", " video", "video ", "videoandguide", ""})
        EXPECT_FALSE(captureModeFromRawValue(QString::fromLatin1(wrong))) << wrong;
    EXPECT_EQ(help(CaptureMode::video, true), help(CaptureMode::video, false));
    EXPECT_NE(help(CaptureMode::guide, true), help(CaptureMode::guide, false));
    EXPECT_EQ(displayButtonTitle(CaptureMode::guide), QStringLiteral("Capture Display"));
    EXPECT_EQ(windowButtonTitle(CaptureMode::videoAndGuide), QStringLiteral("Record Window"));
    EXPECT_FALSE(message(PauseReason::user));
    for (PauseReason r : {PauseReason::sleep, PauseReason::displaySleep, PauseReason::userSwitched})
        EXPECT_TRUE(message(r) && !message(r)->isEmpty());
}

} // namespace
} // namespace nembor
