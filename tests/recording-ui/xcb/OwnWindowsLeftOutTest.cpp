// A display recording and the guide's frames on a real X display run by a window manager, with and
// without a compositing manager: the control bar shown over another program's window is not in
// them, while a plain grab of the same screen does show it.
#include "FakeSessionControls.h"

#include "guides/GuideFrameStream.h"
#include "platform/capture/ScreenContent.h"
#include "platform/capture/ScreenStream.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/MonotonicClock.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/CompositingManager.h"
#include "platform/input/SyntheticDesktop.h"
#include "platform/input/WindowList.h"
#include "platform/media/VideoFrameReader.h"
#include "recording-ui/SessionControlPanel.h"
#include "recording/NemborRecorder.h"
#include "support/TestPaths.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

namespace nembor {
namespace {

enum class Desktop { windowManager, compositing };

// How far two pictures are apart over an area: the mean of the channels' absolute differences.
double difference(const QImage& a, const QImage& b, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

QImage plainGrab() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

class OwnWindowsLeftOut : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
        windowManager = test::WindowManager::start();
        ASSERT_TRUE(windowManager) << "openbox did not start";
        if (GetParam() == Desktop::compositing) {
            compositor = std::make_unique<test::DisplayProgram>(QStringLiteral("xcompmgr"), QStringList{});
            ASSERT_TRUE(QTest::qWaitFor(hasCompositingManager, 5000)) << "xcompmgr did not start";
        }
        auto content = readScreenContent(true);
        ASSERT_TRUE(content && !content->displays.empty());
        display = content->displays.front();

        // Another program's window (it gives another process's id), a still pattern of known colours.
        auto opened = TestPatternWindow::open(QRect(360, 240, 960, 600), QStringLiteral("Pattern"));
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        pattern = std::move(*opened);
        QTest::qWait(300);
        pattern->draw(patternStep);
        const auto frame = WindowList::shared()->bounds(pattern->id());
        ASSERT_TRUE(frame);
        patternFrame = frame->toRect();

        // The control bar, moved to the middle of the pattern.
        bar = std::make_unique<SessionControlPanel>(controls, QGuiApplication::primaryScreen(), settings);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
        bar->window()->move(patternFrame.center() - QPoint(bar->window()->width() / 2, 0));
        QTest::qWait(400);
        barFrame = bar->window()->frameGeometry();
        ASSERT_TRUE(patternFrame.adjusted(8, 8, -8, -8).contains(barFrame))
            << "the bar is not over the pattern window";

        // The screen without the bar, then a plain grab with it: the bar shows there.
        bar->window()->hide();
        QTest::qWait(400);
        pattern->draw(patternStep);
        reference = plainGrab();
        bar->window()->show();
        QTest::qWait(400);
        ASSERT_EQ(bar->window()->frameGeometry(), barFrame);
        ASSERT_GT(difference(plainGrab(), reference, barFrame), 12.0) << "a plain grab shows the bar";
    }

    void TearDown() override {
        bar.reset();
        pattern.reset();
        compositor.reset();
        windowManager.reset();
        QTest::qWait(200);
    }

    // Lets the application run for a while; the pattern program draws again now and then, as a
    // program does when the server asks it to.
    void runFor(double seconds) {
        const double end = monotonicSeconds() + seconds;
        while (monotonicSeconds() < end) {
            pattern->draw(patternStep);
            QTest::qWait(100);
        }
    }

    // One picture of the guide frame stream of the display, after a second of running.
    QImage guidePicture() {
        auto filter = NemborRecorder::contentFilter(display);
        EXPECT_TRUE(filter) << filter.error().message.toStdString();
        if (!filter) return {};
        auto stream = GuideFrameStream::make(*filter);
        EXPECT_TRUE(stream && (*stream)->start());
        if (!stream) return {};
        runFor(1.0);
        const auto frame = (*stream)->frames()->frame(monotonicSeconds());
        (*stream)->stop();
        EXPECT_TRUE(frame);
        return frame ? frame->image().copy() : QImage();
    }

    static constexpr int patternStep = 3;
    std::unique_ptr<test::WindowManager> windowManager;
    std::unique_ptr<test::DisplayProgram> compositor;
    QTemporaryDir folder;
    SettingsStore settings{folder.filePath(QStringLiteral("settings.conf"))};
    FakeSessionControls controls;
    ScreenDisplay display;
    std::unique_ptr<TestPatternWindow> pattern;
    std::unique_ptr<SessionControlPanel> bar;
    QRect patternFrame, barFrame;
    QImage reference;
};

TEST_P(OwnWindowsLeftOut, DisplayRecordingShowsTheWindowUnderTheBar) {
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto recorder = NemborRecorder::make(display, false, false, 30, path, false);
    ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
    runFor(2.0);
    auto start = (*recorder)->stop();
    ASSERT_TRUE(start) << start.error().message.toStdString();

    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    std::vector<QImage> frames;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        frames.push_back((*next)->image.convertToFormat(QImage::Format_RGB32));
    }
    ASSERT_GE(frames.size(), 2u);
    // The last picture, taken long after the pattern program drew again: the pattern is whole
    // where the bar stands, and the rest of the screen is as it was.
    const QImage& last = frames.back();
    EXPECT_LT(difference(last, reference, barFrame), 4.0);
    EXPECT_LT(difference(last, reference, patternFrame), 4.0);
}

TEST_P(OwnWindowsLeftOut, GuidePicturesShowTheWindowUnderTheBar) {
    const QImage picture = guidePicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_LT(difference(picture, reference, barFrame), 2.0);
}

TEST_P(OwnWindowsLeftOut, GuidePicturesShowTheWallpaperWhereTheBarCoversNoWindow) {
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop);
    const QColor wallpaper(30, 120, 200);
    (*desktop)->setWallpaper(wallpaper);
    bar->window()->move(display.frame.bottomLeft() + QPoint(40, -200));
    QTest::qWait(400);
    const QRect frame = bar->window()->frameGeometry();
    ASSERT_FALSE(frame.intersects(patternFrame));

    const QImage picture = guidePicture();
    ASSERT_FALSE(picture.isNull());
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(wallpaper);
    EXPECT_LT(difference(picture, expected, frame), 2.0);
}

// A desktop of one colour set on the root window itself, with no wallpaper pixmap named: the
// picture shows that colour where the bar stands, exactly as the screen shows it beside the bar
// (a compositing manager draws a desktop of its own there).
TEST_P(OwnWindowsLeftOut, GuidePicturesShowThePlainDesktopColourWhereTheBarCoversNoWindow) {
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop);
    const QColor colour(200, 60, 90);
    (*desktop)->setDesktopColour(colour);
    bar->window()->move(display.frame.bottomLeft() + QPoint(40, -200));
    QTest::qWait(400);
    const QRect frame = bar->window()->frameGeometry();
    ASSERT_FALSE(frame.intersects(patternFrame));
    const QRgb beside = plainGrab().pixel(frame.left() - 3, frame.center().y());
    if (GetParam() == Desktop::windowManager) {
        ASSERT_EQ(beside, colour.rgb());
    }

    const QImage image = guidePicture();
    ASSERT_FALSE(image.isNull());
    const QRect under = frame.translated(-display.frame.topLeft()).intersected(image.rect());
    ASSERT_FALSE(under.isEmpty());
    int others = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            others += image.pixel(x, y) != beside;
    EXPECT_EQ(others, 0) << "of " << under.width() * under.height() << " pixels; at the centre " << std::hex
                         << image.pixel(under.center());
}

// The bar dragged by its top edge from the bottom of the screen to the middle and back, over the
// desktop and the pattern window, while the display is captured: no picture of the stream shows
// any of it. A picture read while the bar moves shows it where it stands at that moment (or, with
// a compositing manager, where that one drew it last), which may be a step or more away from where
// it stood when the capture last looked; so the drag is done many times.
TEST_P(OwnWindowsLeftOut, NoPictureShowsTheBarWhileItIsDragged) {
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop);
    (*desktop)->setWallpaper(QColor(30, 120, 200));
    QWidget* window = bar->window();
    const QPoint bottom(display.frame.center().x() - window->width() / 2,
                        display.frame.bottom() - 28 - window->height());
    const QPoint middle(bottom.x(), display.frame.center().y() - window->height() / 2);
    window->move(bottom);
    QTest::qWait(400);
    ASSERT_EQ(window->frameGeometry().topLeft(), bottom);

    // The screen without the bar, over the whole way the bar goes.
    window->hide();
    QTest::qWait(400);
    pattern->draw(patternStep);
    QTest::qWait(200);
    const QImage screen = plainGrab();
    window->show();
    QTest::qWait(400);
    const QRect way = QRect(middle, bottom + QPoint(window->width(), window->height()))
                          .adjusted(-8, -8, 8, 8)
                          .translated(-display.frame.topLeft())
                          .intersected(screen.rect());

    // Every picture's pixels on the way that are far from the screen without the bar.
    struct Seen {
        std::mutex lock;
        int pictures = 0, showing = 0, mostPixels = 0;
        std::set<int> drags;
        QImage worst;
    } seen;
    std::atomic<int> drag = -1;
    const auto strayPixels = [&](const QImage& picture) {
        int count = 0;
        for (int y = way.top(); y <= way.bottom(); ++y) {
            const auto* got = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            const auto* want = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = way.left(); x <= way.right(); ++x)
                count += std::max({std::abs(qRed(got[x]) - qRed(want[x])),
                                   std::abs(qGreen(got[x]) - qGreen(want[x])),
                                   std::abs(qBlue(got[x]) - qBlue(want[x]))}) > 40;
        }
        return count;
    };
    auto filter = NemborRecorder::contentFilter(display);
    ASSERT_TRUE(filter) << filter.error().message.toStdString();
    auto stream = ScreenStream::make(
        filter->source, ScreenStreamConfiguration{display.frame.width(), display.frame.height(), 60, 8},
        [&](ScreenFrame frame) {
            const QImage picture = frame.image();
            const int stray = strayPixels(picture);
            std::lock_guard guard(seen.lock);
            ++seen.pictures;
            // A few pixels of leeway for a compositing manager's rounding.
            if (stray <= 16) return;
            ++seen.showing;
            seen.drags.insert(drag.load());
            if (stray > seen.mostPixels) {
                seen.mostPixels = stray;
                seen.worst = picture.copy();
            }
        },
        {});
    ASSERT_TRUE(stream) << stream.error().message.toStdString();
    ASSERT_TRUE((*stream)->start());
    runFor(1.0);

    // Each drag as a person does it: press on the top edge, 25 motion steps, release.
    constexpr int drags = 40;
    for (int i = 0; i < drags; ++i) {
        drag = i;
        const QPoint from = i % 2 ? middle : bottom, to = i % 2 ? bottom : middle;
        const QPoint grip = from + QPoint(window->width() / 2, 3);
        (*desktop)->movePointer(grip);
        (*desktop)->sync();
        QTest::qWait(30);
        (*desktop)->button(1, true);
        (*desktop)->sync();
        QTest::qWait(30);
        for (int step = 1; step <= 25; ++step) {
            (*desktop)->movePointer(grip + (to - from) * step / 25);
            (*desktop)->sync();
            QTest::qWait(12);
        }
        (*desktop)->button(1, false);
        (*desktop)->sync();
        QTest::qWait(60);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == to; }, 3000))
            << "drag " << i << " did not move the bar";
    }
    drag = drags;
    QTest::qWait(200);
    (*stream)->stop();

    std::lock_guard guard(seen.lock);
    EXPECT_GT(seen.pictures, drags * 5);
    EXPECT_EQ(seen.showing, 0) << "of " << seen.pictures << " pictures, in " << seen.drags.size() << " of "
                               << drags << " drags; at most " << seen.mostPixels << " pixels";
    if (!seen.worst.isNull())
        test::savePicture(seen.worst,
                          QStringLiteral("bar-dragged-%1")
                              .arg(GetParam() == Desktop::compositing ? QStringLiteral("compositing")
                                                                      : QStringLiteral("wm")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, OwnWindowsLeftOut,
                         ::testing::Values(Desktop::windowManager, Desktop::compositing),
                         [](const auto& param) {
                             return std::string(param.param == Desktop::compositing ? "Compositing"
                                                                                    : "WindowManager");
                         });

} // namespace
} // namespace nembor
