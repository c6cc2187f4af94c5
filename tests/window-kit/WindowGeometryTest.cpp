#include "window-kit/WindowGeometry.h"

#include "platform/core/SettingsStore.h"
#include "support/WindowTesting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(WindowGeometry, FramesArePlacedWhollyOnTheScreenTheyOverlapMost) {
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect frame;
        QRect placed;
    };
    const Case cases[] = {
        {QRect(100, 100, 960, 640), QRect(100, 100, 960, 640)},    // on one screen: stays
        {QRect(960, 457, 960, 640), QRect(960, 440, 960, 640)},    // below the bottom edge
        {QRect(1800, 100, 400, 300), QRect(1920, 100, 400, 300)},  // across two: onto the larger part
        {QRect(-300, -50, 800, 600), QRect(0, 0, 800, 600)},       // off the top-left
        {QRect(5000, 3000, 400, 300), QRect(1520, 780, 400, 300)}, // on no screen: into the first
        {QRect(100, 100, 2400, 1300), QRect(0, 0, 2400, 1300)},    // larger than the screen
        {QRect(2900, 900, 400, 300), QRect(2800, 724, 400, 300)},  // off the second screen's corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(placedOnScreen(c.frame, screens), c.placed)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
    EXPECT_EQ(placedOnScreen(QRect(10, 10, 50, 50), {}), QRect(10, 10, 50, 50));
}

TEST(WindowGeometry, AWindowShownAgainOrRestoredComesBackOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("defaults.conf")));
    {
        QWidget window;
        window.resize(300, 200);
        keepWindowGeometry(&window, QStringLiteral("Test"), store);
        ASSERT_TRUE(test::showAndWait(&window));
        // Moved partly off the screen while hidden, then shown again (as after a capture).
        window.hide();
        window.move(screen.right() - 100, screen.bottom() - 50);
        window.show();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
        window.move(screen.right() - 100, screen.bottom() - 50);
        window.close();
    }
    QWidget again;
    again.resize(300, 200);
    EXPECT_TRUE(keepWindowGeometry(&again, QStringLiteral("Test"), store));
    ASSERT_TRUE(test::showAndWait(&again));
    EXPECT_TRUE(screen.contains(again.frameGeometry()))
        << again.frameGeometry().x() << "," << again.frameGeometry().y() << " "
        << again.frameGeometry().width() << "x" << again.frameGeometry().height() << " on " << screen.width()
        << "x" << screen.height();
}

} // namespace
} // namespace nembor
