#include "FakeSessionControls.h"

#include "recording-ui/RecordingStatusItem.h"

#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Kind = RecordingPhase::Kind;

TEST(RecordingStatusItem, TitleIsTheMarkAndTheTime) {
    const auto recording = RecordingPhase::of(Kind::recording);
    const auto paused = RecordingPhase::paused(PauseReason::displaySleep);
    EXPECT_EQ(RecordingStatusItem::title(recording, 0).text(), QStringLiteral("● 0:00"));
    EXPECT_EQ(RecordingStatusItem::title(recording, 65.7).text(), QStringLiteral("● 1:05"));
    EXPECT_EQ(RecordingStatusItem::title(paused, 65).text(), QStringLiteral("‖ 1:05"));
    EXPECT_TRUE(RecordingStatusItem::title(paused, 65).paused);
    EXPECT_EQ(RecordingStatusItem::title(recording, 62 * 60).text(), QStringLiteral("● 62:00"));
    EXPECT_EQ(RecordingStatusItem::title(recording, 75 * 60 + 3).text(), QStringLiteral("● 75:03"));
}

TEST(RecordingStatusItem, FollowsTheSessionAndAClickStopsIt) {
    FakeSessionControls controls;
    controls.seconds = 65;
    auto item = std::make_unique<RecordingStatusItem>(controls);
    EXPECT_TRUE(item->trayIcon().isVisible());
    EXPECT_TRUE(item->trayIcon().contextMenu() == nullptr);
    EXPECT_EQ(item->trayIcon().toolTip(), QStringLiteral("● 1:05\nStop Recording"));
    const QImage red = item->trayIcon().icon().pixmap(16, 16).toImage();
    EXPECT_EQ(red.pixelColor(8, 8).red(), 0xFF);

    controls.phaseValue = RecordingPhase::paused(PauseReason::user);
    item->update();
    EXPECT_EQ(item->trayIcon().toolTip(), QStringLiteral("‖ 1:05\nStop Recording"));
    EXPECT_EQ(item->trayIcon().icon().pixmap(16, 16).toImage().pixelColor(8, 8).alpha(),
              0); // between the bars

    // It refreshes on its own.
    controls.phaseValue = RecordingPhase::of(Kind::recording);
    controls.seconds = 125;
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->shownTitle().text() == QStringLiteral("● 2:05"); }, 2000));

    // A click stops once, after the click; the controller then drops the item.
    controls.onStop = [&] { item.reset(); };
    Q_EMIT item->trayIcon().activated(QSystemTrayIcon::Context);
    Q_EMIT item->trayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(controls.stops, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.stops == 1; }, 2000));
    EXPECT_FALSE(item);
}

} // namespace
} // namespace nembor
