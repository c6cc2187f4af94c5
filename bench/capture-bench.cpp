// Records the X display (the one in $DISPLAY) while an animated window changes every frame, and
// prints what the recording cost:
//
//   capture-bench SECONDS OUT.mov [--fps N]     record, print CPU seconds per recorded second,
//                                               frames written and frames dropped
//   capture-bench --animate SECONDS [--fps N]   only animate the window (for a run of another
//                                               recorder on the same screen; see capture-vs-ffmpeg.sh)
//
// The window is animated by a child process, so the CPU time measured is the recorder's alone.
// Sound is not recorded: the comparison is about the picture.

#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "recording/NemborRecorder.h"
#include "support/RecordingFigures.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Animates a large window in the middle of the first display until the time is up.
int animate(double seconds, int fps) {
    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) {
        std::fprintf(stderr, "capture-bench: %s\n",
                     content ? "no display" : qPrintable(content.error().message));
        return 1;
    }
    const QRect d = content->displays.front().frame;
    const QRect frame(d.x() + d.width() / 4, d.y() + d.height() / 4, d.width() / 2, d.height() / 2);
    // The child's own window, not the recorder's (its parent's).
    auto window =
        nembor::TestPatternWindow::open(frame, QStringLiteral("capture-bench"), std::int64_t(getpid()));
    if (!window) {
        std::fprintf(stderr, "capture-bench: %s\n", qPrintable(window.error().message));
        return 1;
    }
    (*window)->animate(fps);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    (*window)->animate(0);
    return 0;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: capture-bench SECONDS OUT.mov [--fps N]\n       capture-bench --animate SECONDS [--fps N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    int fps = 60;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--fps" && i + 1 < args.size()) {
            fps = std::stoi(args[i + 1]);
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
            break;
        }
    if (args.size() == 2 && args[0] == "--animate") return animate(std::stod(args[1]), fps);
    if (args.size() != 2) return usage();
    const double seconds = std::stod(args[0]);
    const QString out = QString::fromStdString(args[1]);

    // The animation runs in a child process; it starts a moment before the recording.
    const pid_t child = fork();
    if (child == 0) _exit(animate(seconds + 3, fps));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) {
        std::fprintf(stderr, "capture-bench: no display to record\n");
        kill(child, SIGTERM);
        return 1;
    }
    const nembor::ScreenDisplay display = content->displays.front();
    return nembor::recordAndPrint(
        "capture-bench", QString(), display, fps, seconds, out, child,
        [](double wait) { std::this_thread::sleep_for(std::chrono::duration<double>(wait)); });
}
