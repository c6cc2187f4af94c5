// The countdown's round corners on a real X display: without a compositing manager its clear
// corners must show the window below (not black); with one, the glass stays translucent.
#include "platform/input/CompositingManager.h"
#include "recording-ui/CountdownPanel.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace nembor {
namespace {

// A white window under the middle of the screen, where the countdown stands.
struct WhiteBackdrop {
    QWidget window;
    explicit WhiteBackdrop(QScreen* screen) {
        window.setWindowFlags(Qt::FramelessWindowHint);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.setGeometry(QRect(screen->geometry().center() - QPoint(150, 150), QSize(300, 300)));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(CountdownOnX, CornersShowTheWindowBelowWithoutACompositingManager) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(hasCompositingManager()) << "the display already composes windows";
    QScreen* screen = QGuiApplication::primaryScreen();
    WhiteBackdrop below(screen);

    QPointer<CountdownPanel> panel = CountdownPanel::start(screen, 1, [] {}, {3000, 10, 20});
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_FALSE(panel->mask().isEmpty());
    QTest::qWait(200);

    const QRect frame = panel->geometry();
    const QImage shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    ASSERT_EQ(shot.size(), frame.size());
    for (const QPoint corner : {QPoint(1, 1), QPoint(frame.width() - 2, 1), QPoint(1, frame.height() - 2),
                                QPoint(frame.width() - 2, frame.height() - 2)})
        EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
    EXPECT_LT(shot.pixelColor(frame.width() / 2, 8).lightness(), 80) << "the glass itself is dark";
    delete panel.data();
}

TEST(CountdownOnX, StaysUnmaskedGlassWhereWindowsAreComposed) {
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(3000)) << "xcompmgr did not start";
    ASSERT_TRUE(QTest::qWaitFor(hasCompositingManager, 5000)) << "xcompmgr did not take the display";

    QPointer<CountdownPanel> panel =
        CountdownPanel::start(QGuiApplication::primaryScreen(), 1, [] {}, {3000, 10, 20});
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    delete panel.data();

    compositor.terminate();
    if (!compositor.waitForFinished(3000)) compositor.kill();
    EXPECT_TRUE(QTest::qWaitFor([] { return !hasCompositingManager(); }, 5000));
}

} // namespace
} // namespace nembor
