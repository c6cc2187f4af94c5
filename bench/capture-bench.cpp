// Records the X display (the one in $DISPLAY) while an animated window changes every frame, and
// prints what the recording cost:
//
//   capture-bench SECONDS OUT.mov [--fps N]     record, print CPU seconds per recorded second,
//                                               frames written and frames dropped, and compare
//                                               the movie with the window's own drawing times
//   capture-bench --animate SECONDS [--fps N]   only animate the window (for a run of another
//                                               recorder on the same screen; see capture-vs-ffmpeg.sh)
//   capture-bench --steps MOVIE                 count the window's steps a movie of it shows and
//                                               those it lost, whoever recorded it
//
// The window is animated by a child process, so the CPU time measured is the recorder's alone.
// The child draws half a tick after each tick of the recording begins (the recorder tells it when
// the ticks begin) and sends the time of each step it drew (once the X server has drawn it), so
// every tick of the recording can be told apart: the window drew since the tick before or it did not, and
// the movie has a picture at that tick or it has not. A tick where the window drew and the movie
// has no picture is a changed picture the recorder lost.
// Sound is not recorded: the comparison is about the picture.
//
// On a machine busy with other work, nice alone does not set the bench apart (the kernel shares
// the processor between sessions first); give it a session of its own at a high priority, e.g.
//   setsid sh -c 'echo -20 > /proc/self/autogroup; exec taskset -c 0-3 nice -n -20 capture-bench 10 out.mov'

#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/MonotonicClock.h"
#include "platform/media/VideoFrameReader.h"
#include "recording/NemborRecorder.h"
#include "support/RecordingFigures.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Animates a large window in the middle of the first display until the time is up, writing the
// time of each step drawn to `drawLog` (when it is an open descriptor). A time read from `phase`
// (when open) is a tick of the recording: from then on the window draws half a tick after each
// tick begins, so that a look a little late or early still sees one step per tick.
int animate(double seconds, int fps, int drawLog, int phase) {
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
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / std::max(1, fps));
    auto next = std::chrono::steady_clock::now();
    const auto end =
        next + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    for (int step = 1; next < end; ++step) {
        (*window)->draw(step); // returns once the server has drawn it
        const double drawn = nembor::monotonicSeconds();
        if (drawLog >= 0 && write(drawLog, &drawn, sizeof drawn) != sizeof drawn) drawLog = -1;
        next += interval;
        double tick = 0;
        if (phase >= 0 && read(phase, &tick, sizeof tick) == sizeof tick) {
            // steady_clock is the capture clock (CLOCK_MONOTONIC).
            const double period = 1.0 / std::max(1, fps);
            const double at = tick + (std::floor((drawn - tick) / period) + 1.5) * period;
            next = std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(at)));
            close(phase);
            phase = -1;
        }
        std::this_thread::sleep_until(next);
    }
    return 0;
}

// Reads the drawing times the child sends until it closes its end.
std::vector<double> readDrawTimes(int fd) {
    std::vector<double> times;
    std::vector<char> bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    times.resize(bytes.size() / sizeof(double));
    if (!times.empty()) std::memcpy(times.data(), bytes.data(), times.size() * sizeof(double));
    return times;
}

// Compares the movie's pictures with the window's drawing, tick by tick. Tick k of the recording
// begins at sessionStart + k / fps; the window "drew for" tick k when it drew after tick k - 1
// began and before tick k began. A drawing within `edge` after a tick began may have been seen at
// that tick's look or only at the next: such ticks are counted apart.
void compareWithTheWindow(const QString& path, double sessionStart, double stopTime, int fps,
                          const std::vector<double>& draws) {
    nembor::VideoFrameReaderSettings settings;
    settings.maximumSize = QSize(64, 64);
    auto reader = nembor::VideoFrameReader::open(path, settings);
    if (!reader) {
        std::printf("window comparison: the movie could not be read\n");
        return;
    }
    std::vector<bool> framed;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        const auto tick = std::size_t(std::max<long long>(0, std::llround((*next)->time * fps)));
        if (framed.size() <= tick) framed.resize(tick + 1, false);
        framed[tick] = true;
    }
    // The ticks wholly inside the recording: from the first picture to a tick before the stop.
    const auto ticks = std::size_t(std::max(0.0, std::floor((stopTime - sessionStart) * fps) - 1));
    framed.resize(std::max(framed.size(), ticks), false);
    const double interval = 1.0 / fps, edge = 0.002;
    std::int64_t changed = 0, pictures = 0, lost = 0, atEdge = 0, extra = 0, gaps = 0;
    std::int64_t run = 0, longestRun = 0, longestGap = 0, gap = 0;
    double runEnd = 0;
    bool drewBefore = true;
    for (std::size_t k = 1; k < ticks; ++k) {
        const double begins = sessionStart + double(k) * interval, before = begins - interval;
        const auto first = std::upper_bound(draws.begin(), draws.end(), before);
        const auto after = std::upper_bound(first, draws.end(), begins);
        const bool drew = first != after;
        const bool onlyAtEdge = drew && *(after - 1) <= before + edge;
        changed += drew;
        pictures += framed[k];
        // A look held up past its tick's start sees what the window drew since: a picture at a
        // tick the window did not draw for, followed by a changed tick without one, is that
        // drawing taken a tick early, not lost.
        const bool early = k > 1 && !drewBefore && framed[k - 1];
        const bool missing = drew && !framed[k] && !onlyAtEdge && !early;
        if (drew && !framed[k]) (missing ? lost : atEdge) += 1;
        if (!drew && framed[k]) ++extra;
        drewBefore = drew;
        run = missing ? run + 1 : 0;
        if (run > longestRun) {
            longestRun = run;
            runEnd = double(k) * interval;
        }
        if (!framed[k]) {
            ++gap;
        } else {
            if (gap > 0) ++gaps;
            longestGap = std::max(longestGap, gap);
            gap = 0;
        }
    }
    double longestPause = 0, pauseAt = 0;
    for (std::size_t i = 1; i < draws.size(); ++i)
        if (draws[i] - draws[i - 1] > longestPause) {
            longestPause = draws[i] - draws[i - 1];
            pauseAt = draws[i - 1] - sessionStart;
        }
    std::vector<double> into; // how far into its tick each step was drawn
    for (double d : draws)
        if (d > sessionStart) into.push_back(std::fmod(d - sessionStart, interval));
    std::ranges::sort(into);
    std::printf("window: %zu steps drawn, longest time between two steps %.1f ms (from %.2f s), drawn "
                "%.1f ms into a tick (median)\n",
                draws.size(), longestPause * 1000, pauseAt,
                into.empty() ? 0.0 : into[into.size() / 2] * 1000);
    std::printf("ticks compared: %zu; the window drew for %lld, the movie has pictures at %lld\n",
                ticks > 0 ? ticks - 1 : 0, static_cast<long long>(changed), static_cast<long long>(pictures));
    std::printf("changed ticks without a picture: %lld lost (longest run %lld, up to %.2f s), %lld drawn "
                "within %.0f ms of the tick before or taken by its late look\n",
                static_cast<long long>(lost), static_cast<long long>(longestRun), runEnd,
                static_cast<long long>(atEdge), edge * 1000);
    std::printf("pictures at ticks the window did not draw for: %lld; gaps in the movie: %lld (longest %lld "
                "ticks)\n",
                static_cast<long long>(extra), static_cast<long long>(gaps),
                static_cast<long long>(longestGap));
}

// The animation step a picture of the window shows, modulo 256: the step whose colour lies nearest
// the window's colour at two points apart (one of them may be under the moving white bar), or -1.
int stepShown(const QImage& picture) {
    int best = -1, bestError = 1 << 30;
    for (double across : {0.375, 0.625}) {
        const QColor c = picture.pixelColor(int(across * picture.width()), picture.height() / 2);
        if (c.red() > 240 && c.green() > 240 && c.blue() > 240) continue; // the bar
        for (int step = 0; step < 256; ++step) {
            const int error = std::abs(c.red() - step * 37 % 256) + std::abs(c.green() - step * 91 % 256) +
                              std::abs(c.blue() - ((255 - step * 53 % 256) & 0xff));
            if (error < bestError) {
                bestError = error;
                best = step;
            }
        }
    }
    return bestError <= 24 ? best : -1;
}

// Counts the window's animation steps a movie of the screen shows, whoever recorded it, against the
// steps drawn from the first shown to the last. An animation that fell behind draws the steps it
// missed one after another within a tick, which no recorder can show: those count as not shown
// too, so compare recorders by the steps shown in runs alike.
int countSteps(const QString& path) {
    nembor::VideoFrameReaderSettings settings;
    settings.maximumSize = QSize(256, 256);
    auto reader = nembor::VideoFrameReader::open(path, settings);
    if (!reader) {
        std::fprintf(stderr, "capture-bench: the movie could not be read\n");
        return 1;
    }
    long long first = -1, last = -1, shown = 0, unreadable = 0;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        const int step = stepShown((*next)->image);
        if (step < 0) {
            ++unreadable;
            continue;
        }
        if (first < 0) {
            first = last = step;
            shown = 1;
            continue;
        }
        const long long ahead = ((step - last) % 256 + 256) % 256;
        if (ahead == 0 || ahead > 128) continue; // the same step again, or a misread
        last += ahead;
        ++shown;
    }
    const long long drawn = first < 0 ? 0 : last - first + 1;
    std::printf("window steps shown: %lld of the %lld drawn from the first shown to the last; %lld not shown "
                "(%lld pictures unreadable)\n",
                shown, drawn, drawn - shown, unreadable);
    return 0;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: capture-bench SECONDS OUT.mov [--fps N]\n       capture-bench --animate SECONDS [--fps N]\n"
        "       capture-bench --steps MOVIE\n");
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
    if (args.size() == 2 && args[0] == "--animate") return animate(std::stod(args[1]), fps, -1, -1);
    if (args.size() == 2 && args[0] == "--steps") return countSteps(QString::fromStdString(args[1]));
    if (args.size() != 2 || fps < 1) return usage();
    const double seconds = std::stod(args[0]);
    const QString out = QString::fromStdString(args[1]);

    // The animation runs in a child process; it starts a moment before the recording.
    int drawLog[2], phase[2];
    if (pipe(drawLog) != 0 || pipe2(phase, O_NONBLOCK) != 0) {
        std::perror("capture-bench: pipe");
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(drawLog[0]);
        close(phase[1]);
        _exit(animate(seconds + 3, fps, drawLog[1], phase[0]));
    }
    close(drawLog[1]);
    close(phase[0]);
    std::vector<double> draws;
    std::thread drawReader([&] { draws = readDrawTimes(drawLog[0]); });
    const auto endChild = [&] {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        drawReader.join();
        close(drawLog[0]);
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) {
        std::fprintf(stderr, "capture-bench: no display to record\n");
        endChild();
        return 1;
    }
    const nembor::ScreenDisplay display = content->displays.front();
    const double cpuBefore = nembor::processCpuSeconds();
    const double wallBefore = nembor::monotonicSeconds();
    // The recorder keeps its newest two pictures (as for guide steps) so that the window can be
    // told when the recording's ticks begin.
    auto recorder = nembor::NemborRecorder::make(display, false, false, fps, out, true);
    if (!recorder) {
        std::fprintf(stderr, "capture-bench: %s\n", qPrintable(recorder.error().message));
        endChild();
        return 1;
    }
    const double until = nembor::monotonicSeconds() + seconds;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto newest = (*recorder)->frames()->snapshot();
        if (newest.empty()) continue;
        const double tick = newest.back().time;
        if (write(phase[1], &tick, sizeof tick) != sizeof tick) std::perror("capture-bench: phase");
        break;
    }
    close(phase[1]);
    std::this_thread::sleep_for(std::chrono::duration<double>(until - nembor::monotonicSeconds()));
    double stopTime = 0;
    (*recorder)->clock = [&] { return stopTime = nembor::monotonicSeconds(); };
    auto start = (*recorder)->stop();
    const double cpu = nembor::processCpuSeconds() - cpuBefore;
    const double wall = nembor::monotonicSeconds() - wallBefore;
    endChild();
    if (!start) {
        std::fprintf(stderr, "capture-bench: %s\n", qPrintable(start.error().message));
        return 1;
    }
    nembor::printRecordingFigures(QString(), display, fps, seconds, wall, cpu, **recorder);
    compareWithTheWindow(out, *start, stopTime, fps, draws);
    return 0;
}
