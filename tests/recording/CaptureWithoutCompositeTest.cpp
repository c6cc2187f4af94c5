// Recording on an X server without the Composite extension, started by the test itself: the
// display is still recorded as it is shown, and a window recording, which needs Composite, says
// what is missing.
#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/media/VideoFrameReader.h"
#include "recording/NemborRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace nembor {
namespace {

// An Xvfb of its own without Composite; $DISPLAY names it while this lives.
class ServerWithoutComposite {
public:
    ServerWithoutComposite() : saved_(qgetenv("DISPLAY")) {
        int number = 150;
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
               QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral(":%1").arg(number), QStringLiteral("-extension"),
                       QStringLiteral("Composite"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
            QThread::msleep(50);
        qputenv("DISPLAY", QStringLiteral(":%1").arg(number).toLatin1());
    }
    ~ServerWithoutComposite() {
        qputenv("DISPLAY", saved_);
        server_.terminate();
        server_.waitForFinished(3000);
    }

private:
    QByteArray saved_;
    QProcess server_;
};

TEST(CaptureWithoutComposite, DisplayIsRecordedAsShownAndAWindowRecordingSaysWhatIsMissing) {
    ServerWithoutComposite server;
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
