// Records the real X display (Xvfb under the test runner) while a test window changes.
#include "recording/NemborRecorder.h"
#include "recording/CaptureSources.h"

#include "platform/capture/TestPatternWindow.h"
#include "platform/core/MonotonicClock.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/VideoFrameReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace nembor {
namespace {

void runFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<QImage> framesOf(const QString& path) {
    std::vector<QImage> frames;
    auto reader = VideoFrameReader::open(path);
    EXPECT_TRUE(reader);
    if (!reader) return frames;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        frames.push_back((*next)->image);
    }
    return frames;
}

class NemborRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probeScreenCapture()) << probeScreenCapture().error().message.toStdString();
        auto content = readScreenContent(true);
        ASSERT_TRUE(content && !content->displays.empty());
        display = content->displays.front();
        // Test programs may run at once on the same screen: each puts its window in a place of its own.
        const int slot = int(getpid() % 24);
        origin = QPoint(100 + (slot % 8) * 200, 100 + (slot / 8) * 250);
        auto opened = TestPatternWindow::open(QRect(origin, QSize(320, 240)), QStringLiteral("Pattern"));
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        window = std::move(*opened);
    }

    ScreenDisplay display;
    QPoint origin;
    std::unique_ptr<TestPatternWindow> window;
    QTemporaryDir folder;
};

TEST_F(NemborRecorderTest, DisplayRecordingHasTheDisplaysSizeAndShowsTheChange) {
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto recorder = NemborRecorder::make(display, false, false, 30, path, true);
    ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
    double stopTime = 0;
    (*recorder)->clock = [&] { return stopTime = monotonicSeconds(); };
    bool failed = false;
    (*recorder)->onFailure = [&](const QString&) { failed = true; };
    // The window changes every 0.2 s for 2 s.
    for (int step = 1; step <= 10; ++step) {
        window->draw(step);
        runFor(0.2);
    }
    EXPECT_EQ((*recorder)->frames()->snapshot().size(), 2u); // the newest two frames for guide steps
    auto start = (*recorder)->stop();
    ASSERT_TRUE(start) << start.error().message.toStdString();
    EXPECT_FALSE(failed);
    EXPECT_TRUE((*recorder)->frames()->snapshot().empty());

    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->videoTracks().size(), 1u);
    EXPECT_EQ(asset->videoTracks()[0].size, display.frame.size());
    EXPECT_NEAR(asset->duration(), stopTime - *start, 0.2); // from the first frame to the stop
    const auto frames = framesOf(path);
    ASSERT_GE(frames.size(), 5u); // the window changed ten times
    // The window's area changes from frame to frame; a corner far from it stays put.
    const QPoint inside = origin + QPoint(160, 200), outside(1800, 1000); // no test window reaches there
    int changes = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].pixel(inside) != frames[i - 1].pixel(inside)) ++changes;
        EXPECT_EQ(qGray(frames[i].pixel(outside)), qGray(frames[0].pixel(outside)));
    }
    EXPECT_GE(changes, 4);
}

TEST_F(NemborRecorderTest, WindowRecordingHasTheWindowsSizeAndAStillScreenSendsNoFrames) {
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto content = readScreenContent(true);
    ASSERT_TRUE(content);
    auto found = std::ranges::find(content->windows, window->id(), &ScreenWindow::id);
    ASSERT_NE(found, content->windows.end());
    auto recorder = NemborRecorder::make(*found, false, false, 30, path, false);
    ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
    double stopTime = 0;
    (*recorder)->clock = [&] { return stopTime = monotonicSeconds(); };
    runFor(0.5); // nothing changes: one first frame only
    const ScreenStreamStatistics still = (*recorder)->streamStatistics();
    EXPECT_EQ(still.framesDelivered, 1);
    // Every tick of the half second is counted, the ones after the first picture as unchanged.
    EXPECT_GE(still.ticks(), 12);
    EXPECT_LE(still.ticks(), 18);
    EXPECT_EQ(still.framesSkipped, 0);
    EXPECT_EQ(still.ticksUnchanged, still.ticks() - 1);
    window->draw(7);
    runFor(0.3);
    auto start = (*recorder)->stop();
    ASSERT_TRUE(start);
    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->videoTracks()[0].size, QSize(320, 240));
    // The first picture and the one drawn (a window of another test program going by may add one).
    EXPECT_GE(framesOf(path).size(), 2u);
    EXPECT_LE(framesOf(path).size(), 3u);
    EXPECT_NEAR(asset->duration(), stopTime - *start, 0.1); // the last picture lasts until the stop
}

TEST_F(NemborRecorderTest, ClosingTheRecordedWindowIsReportedOnceAndPauseStopsTheStream) {
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto content = readScreenContent(true);
    ASSERT_TRUE(content);
    auto found = std::ranges::find(content->windows, window->id(), &ScreenWindow::id);
    ASSERT_NE(found, content->windows.end());
    auto recorder = NemborRecorder::make(*found, false, false, 30, path, false);
    ASSERT_TRUE(recorder);
    NemborRecorder& r = **recorder;
    runFor(0.2);
    r.pause(r.clock());
    EXPECT_FALSE(r.isRunning());
    r.writer().resume(r.clock());
    ASSERT_TRUE(r.start()); // a resume starts a new stream
    int failures = 0;
    QString message;
    r.onFailure = [&](const QString& m) {
        ++failures;
        message = m;
    };
    runFor(0.2);
    window.reset(); // the window goes away
    runFor(0.5);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(r.isRunning());
    // The writer still finishes what it has.
    auto stopped = r.stop();
    EXPECT_TRUE(stopped) << (stopped ? "" : stopped.error().message.toStdString());
    EXPECT_EQ(failures, 1);
}

TEST_F(NemborRecorderTest, CancelDeletesTheMovieAndAVanishedSourceFailsClearly) {
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto recorder = NemborRecorder::make(display, false, false, 30, path, false);
    ASSERT_TRUE(recorder);
    runFor(0.2);
    (*recorder)->cancel();
    recorder->reset();
    EXPECT_FALSE(QFile::exists(path));

    ScreenWindow gone;
    gone.id = 0x7ffffff0;
    auto failed = NemborRecorder::make(gone, false, false, 30, path, false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, QStringLiteral("The window is no longer open."));
    EXPECT_FALSE(QFile::exists(path));
}

// A Wayland desktop turns capture away with a sentence, even where it offers an X display too.
TEST(ScreenAccessTest, WaylandOrNoDisplaySaysWhy) {
    const QByteArray display = qgetenv("DISPLAY");
    struct Case {
        const char* variable;
        const char* value;
        const char* sentence;
    };
    for (const Case& c : {Case{"XDG_SESSION_TYPE", "wayland", "needs an X11 session"},
                          Case{"WAYLAND_DISPLAY", "wayland-0", "needs an X11 session"},
                          Case{"DISPLAY", "", "needs an X11 display"}}) {
        SCOPED_TRACE(c.variable);
        const QByteArray before = qgetenv(c.variable);
        qputenv(c.variable, c.value);
        auto content = readScreenContent(true);
        qputenv(c.variable, before);
        ASSERT_FALSE(content);
        EXPECT_TRUE(content.error().message.contains(QLatin1String(c.sentence)))
            << content.error().message.toStdString();
    }
    EXPECT_EQ(qgetenv("DISPLAY"), display);
    EXPECT_TRUE(readScreenContent(true));
}

TEST_F(NemborRecorderTest, SourcesListTheDisplayAndTheTestWindow) {
    auto sources = loadCaptureSources();
    ASSERT_TRUE(sources);
    ASSERT_FALSE(sources->first.empty());
    EXPECT_FALSE(sources->first.front().name.isEmpty());
    auto found = std::ranges::find(sources->second, window->id(), &WindowChoice::id);
    ASSERT_NE(found, sources->second.end());
    EXPECT_EQ(found->label(), QStringLiteral("NemborTestPattern - Pattern"));
    auto thumbnail = captureWindowThumbnail(found->window);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(640, 480));
    const auto records = allRecordingDisplays();
    ASSERT_FALSE(records.empty());
    EXPECT_FALSE(records.front().choices.empty());
    auto under = recordingDisplayContaining(QRectF(-5000, -5000, 10, 10)); // off every display: the primary
    ASSERT_TRUE(under);
    EXPECT_EQ(under->id, records.front().id);
}

} // namespace
} // namespace nembor
