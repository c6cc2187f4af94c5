// The picture of a window that another window partly covers, taken for the window picker on an X
// display without a compositing manager (Xvfb): the server keeps no picture of the covered part,
// which is left clear instead of showing black or the window in front.
#include "platform/capture/TestPatternWindow.h"
#include "recording/CaptureSources.h"

#include <QColor>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(WindowThumbnail, ThePartOfAWindowCoveredByAnotherIsLeftClear) {
    const QRect lowerFrame(500, 300, 400, 250);
    auto lower = TestPatternWindow::open(lowerFrame, QStringLiteral("Covered"));
    ASSERT_TRUE(lower) << lower.error().message.toStdString();
    // The window in front covers the right half of the other one.
    auto upper = TestPatternWindow::open(QRect(700, 300, 300, 250), QStringLiteral("In front"));
    ASSERT_TRUE(upper) << upper.error().message.toStdString();
    (*lower)->draw(1); // rgb(37, 91, 202) with a white bar at its left edge
    (*upper)->draw(2); // raised in front: rgb(74, 182, 149)

    ScreenWindow window;
    window.id = (*lower)->id();
    window.frame = lowerFrame;
    auto thumbnail = captureWindowThumbnail(window);
    ASSERT_TRUE(thumbnail) << thumbnail.error().message.toStdString();
    ASSERT_EQ(thumbnail->size(), QSize(800, 500));
    const QColor shown = thumbnail->pixelColor(200, 250);
    EXPECT_EQ(shown, QColor(37, 91, 202)) << "the part on show is the window's own";
    for (const QPoint covered : {QPoint(600, 250), QPoint(440, 20), QPoint(790, 490)})
        EXPECT_EQ(thumbnail->pixelColor(covered).alpha(), 0)
            << covered.x() << "," << covered.y() << ": "
            << thumbnail->pixelColor(covered).name().toStdString();
}

} // namespace
} // namespace nembor
