// Recording on an X server without the Composite extension, started by the test itself: the
// display is still recorded as it is shown, and a window recording, which needs Composite, says
// what is missing.
#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/media/VideoFrameReader.h"
#include "recording/NemborRecorder.h"
#include "support/OwnXServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace nembor {
namespace {

TEST(CaptureWithoutComposite, DisplayIsRecordedAsShownAndAWindowRecordingSaysWhatIsMissing) {
    // An X server of its own without Composite.
    test::OwnXServer server(QSize(640, 480), {QStringLiteral("-extension"), QStringLiteral("Composite")});
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    ASSERT_TRUE(probeScreenCapture()) << probeScreenCapture().error().message.toStdString();
    EXPECT_FALSE(displayCaptureLeavesOutOwnWindows());
    auto pattern = TestPatternWindow::open(QRect(40, 40, 200, 150), QStringLiteral("Pattern"));
    ASSERT_TRUE(pattern);
    auto content = readScreenContent(true);
    ASSERT_TRUE(content && !content->displays.empty());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("display.mov"));
    auto recorder = NemborRecorder::make(content->displays.front(), false, false, 30, path, false);
    ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
    for (int step = 1; step <= 5; ++step) {
        (*pattern)->draw(step);
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE((*recorder)->stop());
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    int frames = 0;
    QImage last;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        ++frames;
        last = (*next)->image;
    }
    EXPECT_GE(frames, 2);
    EXPECT_EQ(last.size(), QSize(640, 480));
    EXPECT_GT(qGray(last.pixel(100, 100)), 10) << "the pattern window is in the picture";

    const auto window = std::ranges::find(content->windows, (*pattern)->id(), &ScreenWindow::id);
    ASSERT_NE(window, content->windows.end());
    auto windowRecorder =
        NemborRecorder::make(*window, false, false, 30, folder.filePath(QStringLiteral("window.mov")), false);
    ASSERT_FALSE(windowRecorder);
    EXPECT_TRUE(windowRecorder.error().message.contains(QStringLiteral("Composite")))
        << windowRecorder.error().message.toStdString();
}

} // namespace
} // namespace nembor
