// Records the X display (the one in $DISPLAY, best with a window manager) while two windows of
// another process move and change every frame, with this program's control bar over them, and
// prints what the recording cost:
//
//   own-windows-bench SECONDS OUT.mov [--fps N] [--plain]
//
// The bar is this program's own window, so the recording leaves it out, composing the picture
// from the other windows. With --plain the bar's place is taken by a window of the other process
// instead, so that the same screen is read with the plain display grab: the figure to compare
// with. The windows are moved and drawn by a child process, so the CPU time measured is the
// recorder's (and the bar's) alone.

#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/SettingsStore.h"
#include "recording-ui/SessionControlPanel.h"
#include "recording/NemborRecorder.h"
#include "support/RecordingFigures.h"
#include "recording/SessionControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the bar stands: over the middle of the display, where the windows pass.
QRect barArea(const QRect& display) {
    return QRect(display.center() - QPoint(200, 24), QSize(400, 48));
}

// Two windows that change and move every frame, and with `standIn` a still window where the bar
// would be, until the time is up.
int animate(double seconds, int fps, bool standIn) {
    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) return 1;
    const QRect d = content->displays.front().frame;
    const QSize size(d.width() / 3, d.height() / 3);
    // The windows are this child's, not the recorder's (its parent's).
    const std::int64_t self = getpid();
    auto first = nembor::TestPatternWindow::open(QRect(d.topLeft(), size), QStringLiteral("first"), self);
    auto second = nembor::TestPatternWindow::open(QRect(d.topLeft(), size), QStringLiteral("second"), self);
    if (!first || !second) return 1;
    std::unique_ptr<nembor::TestPatternWindow> still;
    if (standIn) {
        auto opened = nembor::TestPatternWindow::open(barArea(d), QStringLiteral("bar"), self);
        if (!opened) return 1;
        still = std::move(*opened);
    }
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / fps);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto next = std::chrono::steady_clock::now();
    for (int step = 1; std::chrono::steady_clock::now() < end; ++step) {
        // Both swing across the middle of the display, in opposite directions.
        const double phase = double(step) / fps;
        const int reach = d.width() - size.width();
        const int x = int((0.5 + 0.5 * std::sin(phase)) * reach);
        (*first)->moveTo(d.topLeft() + QPoint(x, d.height() / 3 - size.height() / 4));
        (*second)->moveTo(d.topLeft() + QPoint(reach - x, d.height() / 3 + size.height() / 4));
        (*first)->draw(step);
        (*second)->draw(step + 50);
        if (still) still->draw(7);
        next += interval;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

class IdleControls : public nembor::SessionControls {
public:
    nembor::RecordingPhase phase() const override {
        return nembor::RecordingPhase::of(nembor::RecordingPhase::Kind::recording);
    }
    std::optional<nembor::CaptureMode> sessionMode() const override { return nembor::CaptureMode::video; }
    nembor::CaptureMode mode() const override { return nembor::CaptureMode::video; }
    int stepCount() const override { return 0; }
    bool hotKeyAvailable() const override { return false; }
    double elapsed() const override { return clock.elapsed() / 1000.0; }
    void addStep() override {}
    void pauseByUser() override {}
    void resume() override {}
    void stopByUser() override {}
    QElapsedTimer clock;
};

// Runs the event loop (the bar paints its clock) for a while, sleeping while nothing happens.
void runEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

int usage() {
    std::fprintf(stderr, "usage: own-windows-bench SECONDS OUT.mov [--fps N] [--plain]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int fps = 60;
    bool plain = false;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == "--fps" && i + 1 < args.size()) {
            fps = std::stoi(args[i + 1]);
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        } else if (args[i] == "--plain") {
            plain = true;
            args.erase(args.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    if (args.size() != 2) return usage();
    const double seconds = std::stod(args[0]);

    // The windows move in a child process, made before any X connection of this one.
    const pid_t child = fork();
    if (child == 0) _exit(animate(seconds + 4, fps, plain));

    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    nembor::SettingsStore settings(folder.filePath(QStringLiteral("settings.conf")));
    IdleControls controls;
    controls.clock.start();
    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) {
        std::fprintf(stderr, "own-windows-bench: no display to record\n");
        kill(child, SIGTERM);
        return 1;
    }
    const nembor::ScreenDisplay display = content->displays.front();
    std::unique_ptr<nembor::SessionControlPanel> bar;
    if (!plain) {
        bar = std::make_unique<nembor::SessionControlPanel>(controls, QGuiApplication::primaryScreen(),
                                                            settings);
        bar->show();
        bar->window()->move(barArea(display.frame).topLeft());
    }
    runEventsFor(1.0);

    return nembor::recordAndPrint(
        "own-windows-bench",
        plain ? QStringLiteral("plain display grab") : QStringLiteral("own windows left out"), display, fps,
        seconds, QString::fromStdString(args[1]), child, runEventsFor);
}
