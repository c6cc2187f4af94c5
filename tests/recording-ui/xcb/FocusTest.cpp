// The session windows on a real X display: showing them and clicking the control bar leaves the
// keyboard with the application being captured, and the countdown lets clicks through.
#include "FakeSessionControls.h"

#include "platform/core/SettingsStore.h"
#include "platform/input/SyntheticDesktop.h"
#include "recording-ui/CountdownPanel.h"
#include "recording-ui/SessionControlPanel.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace nembor {
namespace {

struct CapturedApplication {
    QWidget window;
    CapturedApplication(QRect frame) {
        window.setGeometry(frame);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 3000));
    }
};

void clickAt(SyntheticDesktop& desktop, QPoint global) {
    desktop.movePointer(global);
    desktop.sync();
    QTest::qWait(50);
    desktop.click(1);
    desktop.sync();
}

TEST(SessionWindowsOnX, ClickingTheBarActsWithoutTakingTheFocus) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop) << qPrintable(desktop.error().message);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.conf")));
    FakeSessionControls controls;

    CapturedApplication captured(QRect(40, 40, 300, 200));
    SessionControlPanel bar(controls, QGuiApplication::primaryScreen(), settings);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.window()));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &captured.window);

    auto* pause = bar.window()->findChild<QToolButton*>(QStringLiteral("pause"));
    clickAt(**desktop, pause->mapToGlobal(pause->rect().center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controls.pauses == 1; }, 3000)); // the first click presses the button
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &captured.window);
}

TEST(SessionWindowsOnX, ClicksPassThroughTheCountdown) {
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop) << qPrintable(desktop.error().message);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen->geometry().center();

    // A button right under the middle of the screen, where the countdown stands.
    QPushButton below(QStringLiteral("Below"));
    below.setGeometry(QRect(centre - QPoint(60, 30), QSize(120, 60)));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    below.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&below, 3000));
    int clicked = 0;
    QObject::connect(&below, &QPushButton::clicked, [&] { ++clicked; });

    bool done = false;
    QPointer<CountdownPanel> panel = CountdownPanel::start(screen, 2, [&] { done = true; });
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(panel->geometry().contains(centre));
    clickAt(**desktop, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked == 1; }, 3000));
    EXPECT_EQ(QApplication::activeWindow(), &below);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
}

} // namespace
} // namespace nembor

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
