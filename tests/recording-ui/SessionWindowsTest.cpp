#include "FakeSessionControls.h"

#include "platform/core/SettingsStore.h"
#include "recording-ui/SessionControlPanel.h"
#include "recording-ui/SessionWindows.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(SessionWindows, FillsEveryViewWithTheRealWindows) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.conf")));
    FakeSessionControls controls;
    const SessionViews views = sessionWindows(settings);
    ASSERT_TRUE(views.showCountdown && views.makeControlBar && views.makeStatusItem);

    int counted = 0;
    views.showCountdown(nullptr, 3, [&] { ++counted; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return counted == 1; }, 2000));

    std::unique_ptr<SessionPanel> bar = views.makeControlBar(controls, QGuiApplication::primaryScreen());
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->visibleFrame());
    bar->show();
    ASSERT_TRUE(bar->visibleFrame());
    const QPoint where = bar->visibleFrame()->topLeft().toPoint();
    bar->hide();
    EXPECT_EQ(settings.textValue(SessionControlPanel::originKey), pointText(where));

    std::unique_ptr<SessionStatusItem> item = views.makeStatusItem(controls);
    ASSERT_TRUE(item);
    item->update();
}

} // namespace
} // namespace nembor
