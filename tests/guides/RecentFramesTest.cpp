// The store of the newest screen frames: which frame a click time picks, its size, and frames taken
// while our own overlay was on screen.
#include "guides/RecentFrames.h"

#include <QImage>

#include <gtest/gtest.h>

namespace nembor {
namespace {

ScreenFrame frameAt(double time) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    return ScreenFrame::fromImage(picture, time);
}

TEST(RecentFrames, PicksTheNewestFrameNotAfterTheTimeWithinTheAllowanceElseTheNewest) {
    RecentFrames store;
    EXPECT_FALSE(store.frame(10.0)) << "an empty store gives nothing";
    store.add(frameAt(10.000));
    store.add(frameAt(10.067));
    const struct {
        double asked;
        double expected;
    } cases[] = {
        {10.064, 10.067}, // within 0.004 s before the newer frame
        {10.062, 10.000}, // just outside the allowance
        {10.050, 10.000}, {10.067, 10.067},
        {11.000, 10.067}, {9.990, 10.067}, // no frame qualifies: the newest
    };
    for (const auto& c : cases) {
        const auto frame = store.frame(c.asked);
        ASSERT_TRUE(frame) << c.asked;
        EXPECT_DOUBLE_EQ(frame->time, c.expected) << c.asked;
    }
}

TEST(RecentFrames, AFrameReadAfterTheTimeIsNotBeforeItWhateverItsStamp) {
    // A look held up past its tick: stamped at the tick (10.067) but read at 10.120, after a click
    // at 10.100 had already changed the screen.
    ScreenFrame before = frameAt(10.000);
    before.readAt = 10.001;
    ScreenFrame late = frameAt(10.067);
    late.readAt = 10.120;
    RecentFrames store;
    store.add(before);
    store.add(late);
    EXPECT_DOUBLE_EQ(store.frame(10.100)->time, 10.000);
    EXPECT_DOUBLE_EQ(store.frame(10.120)->time, 10.067);
    EXPECT_DOUBLE_EQ(store.frame(10.068)->time, 10.000)
        << "no allowance for a frame that says when it was read";
}

TEST(RecentFrames, KeepsOnlyTheNewestTwoAndAHandedOutFrameOutlivesTheStore) {
    RecentFrames store;
    store.add(frameAt(1));
    const auto first = store.frame(1);
    store.add(frameAt(2));
    store.add(frameAt(3));
    const auto kept = store.snapshot();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].time, 2);
    EXPECT_EQ(kept[1].time, 3);
    EXPECT_EQ(store.frame(1.5)->time, 3) << "the oldest is gone, so nothing qualifies";
    ASSERT_TRUE(first && first->isValid());
    EXPECT_EQ(first->image().pixelColor(0, 0), QColor(Qt::gray));
    store.clear();
    EXPECT_FALSE(store.frame(3));
    store.add(ScreenFrame{});
    EXPECT_FALSE(store.frame(3)) << "a frame without pixels is not kept";
}

TEST(RecentFrames, LeavesOutFramesTakenWhileAnOwnOverlayWasOnScreen) {
    OwnOverlays::reset();
    const std::uint64_t overlay = OwnOverlays::shown(100.0);
    OwnOverlays::hidden(overlay, 101.0);
    RecentFrames store;
    store.add(frameAt(99.5));
    for (double covered : {99.95, 100.0, 100.5, 101.0, 101.05})
        store.add(frameAt(covered));
    ASSERT_EQ(store.snapshot().size(), 1u);
    EXPECT_EQ(store.frame(101.05)->time, 99.5) << "a click during the flight gets the last clean frame";
    store.add(frameAt(101.2));
    EXPECT_EQ(store.frame(101.2)->time, 101.2)
        << "once the overlay is gone and settled, frames come in again";

    const std::uint64_t open = OwnOverlays::shown(200.0);
    store.add(frameAt(250.0));
    EXPECT_EQ(store.frame(250.0)->time, 101.2) << "an overlay still shown covers every later frame";
    OwnOverlays::hidden(open, 260.0);
    OwnOverlays::reset();
}

} // namespace
} // namespace nembor
