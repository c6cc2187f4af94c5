// The project window's editing gestures on the sample project, under X (xvfb-run):
// - a zoom bar's end dragged on the strip: time from a pointer move to the lane painted anew;
// - a hidden-area bar dragged on the strip: time from a pointer move to the new preview picture;
// - a hidden area following what is in it, tracked from the sheet over the whole recording: the
//   time it takes against the recording's length, and the longest the window's event loop went
//   without turning meanwhile.
// Run it under `taskset -c 0-3` for the figure on four cores.
//
// Usage: timeline-bench [--why] [PACKAGE]   (without one, the full-size sample is built in a
// temporary folder). --why watches the event loop while tracking: whenever it is late by more than
// 10 ms, the GUI thread's stack is sampled every 2 ms and each such stall is printed with how long
// the thread ran, waited for a core or slept meanwhile (from /proc), and its most frequent stacks.

#include "editor-ui/AreaCanvas.h"
#include "editor-ui/BlurEditor.h"
#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "support/SampleWindow.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cxxabi.h>
#include <deque>
#include <dlfcn.h>
#include <execinfo.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <pthread.h>
#include <ranges>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nembor;
using bench::percentile;
using bench::waitUntil;

namespace {

void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The GUI thread's stack, taken by a signal the watchdog sends it.
constexpr int kDepth = 64;
void* sampledFrames[kDepth];
std::atomic<int> sampledDepth{-1};

void sampleStack(int) {
    const int depth = backtrace(sampledFrames, kDepth);
    sampledDepth.store(depth, std::memory_order_release);
}

// Samples the GUI thread while its event loop is late (see --why).
class StallWatchdog {
public:
    explicit StallWatchdog(pid_t gui) : gui_(gui), handle_(pthread_self()) {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before the first signal
        struct sigaction action {};
        action.sa_handler = sampleStack;
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR2, &action, nullptr);
        beat_ = nowNs();
        thread_ = std::jthread([this](std::stop_token stop) { watch(stop); });
    }
    void beat() { beat_.store(nowNs(), std::memory_order_relaxed); }
    ~StallWatchdog() {
        thread_.request_stop();
        thread_.join();
        report();
    }

private:
    struct Reading {
        std::int64_t at, run, wait;
    };
    struct Sample {
        char state;
        std::vector<void*> frames;
    };
    struct Stall {
        std::int64_t start, end;
        Reading before, after;
        std::vector<Sample> samples;
    };

    Reading read() const {
        Reading r{nowNs(), 0, 0};
        std::ifstream in("/proc/self/task/" + std::to_string(gui_) + "/schedstat");
        in >> r.run >> r.wait;
        return r;
    }
    char state() const {
        std::ifstream in("/proc/self/task/" + std::to_string(gui_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto close = text.rfind(')');
        return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
    }

    void watch(std::stop_token stop) {
        std::deque<Reading> recent;
        std::optional<Stall> current;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const Reading now = read();
            recent.push_back(now);
            while (recent.size() > 100)
                recent.pop_front();
            const std::int64_t last = beat_.load(std::memory_order_relaxed);
            if (current && last > current->start) {
                current->end = last;
                current->after = now;
                stalls_.push_back(std::move(*current));
                current.reset();
            }
            if (!current && now.at - last > 10'000'000) {
                Reading before = recent.front();
                for (const Reading& r : recent)
                    if (r.at <= last) before = r;
                current = Stall{last, 0, before, {}, {}};
            }
            if (!current) continue;
            sampledDepth.store(-1);
            const char seen = state();
            pthread_kill(handle_, SIGUSR2);
            for (int i = 0; i < 50 && sampledDepth.load(std::memory_order_acquire) < 0; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            const int depth = sampledDepth.load(std::memory_order_acquire);
            current->samples.push_back({seen, depth > 0
                                                  ? std::vector<void*>(sampledFrames, sampledFrames + depth)
                                                  : std::vector<void*>{}});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static std::string name(void* address) {
        Dl_info info{};
        if (!dladdr(address, &info)) return "?";
        if (info.dli_sname) {
            int status = 0;
            char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            std::string out = status == 0 && plain ? plain : info.dli_sname;
            std::free(plain);
            return out.substr(0, 110);
        }
        const std::string module = info.dli_fname ? info.dli_fname : "?";
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      std::size_t(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
        return module.substr(module.rfind('/') + 1) + offset;
    }

    // The longest stalls, longest first.
    void report() {
        std::ranges::sort(stalls_, std::greater<>{}, [](const Stall& s) { return s.end - s.start; });
        std::printf("%zu stalls over 10 ms while tracking\n", stalls_.size());
        for (const Stall& s : stalls_ | std::views::take(6)) {
            const double length = double(s.end - s.start) / 1e6;
            const double span = double(s.after.at - s.before.at) / 1e6;
            const double ran = double(s.after.run - s.before.run) / 1e6;
            const double waited = double(s.after.wait - s.before.wait) / 1e6;
            std::map<char, int> states;
            std::map<std::vector<std::string>, int> stacks;
            for (const Sample& sample : s.samples) {
                ++states[sample.state];
                std::vector<std::string> names;
                // Skip the signal handler's own two frames; keep the innermost ones.
                for (std::size_t i = 2; i < sample.frames.size() && names.size() < 14; ++i)
                    names.push_back(name(sample.frames[i]));
                ++stacks[names];
            }
            std::printf("stall %.1f ms: over %.1f ms of /proc readings the GUI thread ran %.1f ms, waited "
                        "runnable %.1f ms, slept %.1f ms; states",
                        length, span, ran, waited, std::max(0.0, span - ran - waited));
            for (const auto& [state, count] : states)
                std::printf(" %c×%d", state, count);
            std::printf("\n");
            std::vector<std::pair<int, const std::vector<std::string>*>> order;
            for (const auto& [names, count] : stacks)
                order.push_back({count, &names});
            std::ranges::sort(order, std::greater<>{},
                              &std::pair<int, const std::vector<std::string>*>::first);
            for (std::size_t k = 0; k < std::min<std::size_t>(order.size(), 3); ++k) {
                std::printf("  %d samples:\n", order[k].first);
                for (const std::string& n : *order[k].second)
                    std::printf("    %s\n", n.c_str());
            }
        }
    }

    pid_t gui_;
    pthread_t handle_;
    std::atomic<std::int64_t> beat_;
    std::vector<Stall> stalls_;
    std::jthread thread_;
};

// Turns the event loop until `condition` holds, sleeping between events as the application's own
// loop does (support's waitUntil keeps the thread busy, which is no test of how fast an idle
// window answers); false when it did not hold within the time.
bool waitIdle(const std::function<bool()>& condition, int timeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.exit(0);
        else if (clock.elapsed() > timeoutMs)
            loop.exit(1);
    });
    poll.start(5);
    return loop.exec() == 0;
}

// The longest gap between turns of the event loop while it runs, in milliseconds.
class StallMeter {
public:
    explicit StallMeter(StallWatchdog* watchdog) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, watchdog] {
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            if (watchdog) watchdog->beat();
        });
        clock_.start();
        timer_.start();
    }
    double longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool why = argc > 1 && std::string_view(argv[1]) == "--why";
    if (why) {
        --argc;
        ++argv;
    }
    const bench::BenchRoot root;
    const QString package = bench::benchPackage(argc, argv, root.folder());
    if (package.isEmpty()) return 1;
    EditorWindow* window = bench::openBenchWindow(package);
    if (!window) return 1;
    EditorModel& model = *window->session().model();
    PreviewView& preview = window->editorView()->preview();
    ZoomStrip& strip = window->editorView()->strip();
    const TimeScale& scale = strip.timeScale();
    const double duration = model.file().project.duration;
    waitUntil([&] { return !model.isBuildingComposition(); }, 30000);

    // A zoom's end dragged across a third of the strip, one point at a time.
    model.editZooms([&](std::vector<ZoomEdit>& zooms) {
        zooms = {ZoomEdit{QUuid::createUuid(), duration * 0.1, duration * 0.3, std::nullopt, std::nullopt}};
    });
    QApplication::processEvents();
    const double laneY = strip.layout().zooms + 10;
    const double endX = scale.x(duration * 0.3) - 2;
    std::vector<double> lane;
    mouse(strip, QEvent::MouseButtonPress, {endX, laneY});
    for (int i = 1; i <= 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        mouse(strip, QEvent::MouseMove, {endX + i, laneY});
        strip.repaint();
        lane.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    mouse(strip, QEvent::MouseButtonRelease, {endX + 300, laneY});
    std::printf("zoom drag, pointer move to lane painted: p50 %.2f ms, p95 %.2f ms\n", percentile(lane, 0.5),
                percentile(lane, 0.95));

    // A hidden area's bar dragged: each move changes the area and the preview shows it.
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = 0.3;
    area.y = 0.3;
    area.width = 0.2;
    area.height = 0.2;
    area.start = duration * 0.2;
    area.end = duration * 0.6;
    model.saveBlur(area);
    model.seek(duration * 0.4);
    waitUntil([&] { return !model.isBuildingComposition(); }, 30000);
    // The exact picture of that seek is decoded from its key frame (up to a second of 2880 x 1800
    // frames): let it arrive before the drag, as it has by the time a person grabs the bar.
    waitUntil([] { return false; }, 1000);
    const double barY = *strip.layout().hiddenAreas + 5;
    const double barX = scale.x(duration * 0.4);
    const double step = std::max(4.0, 0.1 / scale.secondsPerPoint());
    std::vector<double> toPicture;
    mouse(strip, QEvent::MouseButtonPress, {barX, barY});
    for (int i = 1; i <= 20; ++i) {
        const std::uint64_t before = preview.framesShown();
        QElapsedTimer timer;
        timer.start();
        mouse(strip, QEvent::MouseMove, {barX + (i % 2 ? step : -step) * ((i + 1) / 2), barY});
        if (waitUntil([&] { return preview.framesShown() > before; }, 5000))
            toPicture.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    mouse(strip, QEvent::MouseButtonRelease, {barX, barY});
    std::printf("hidden-area bar drag, pointer move to picture: p50 %.1f ms, p95 %.1f ms (%zu of 20 shown)\n",
                percentile(toPicture, 0.5), percentile(toPicture, 0.95), toPicture.size());

    // Tracking from the sheet: the area follows what is in it over the whole recording.
    area.start = 0;
    area.end = duration;
    model.seek(duration * 0.5);
    waitUntil([&] { return std::abs(model.currentTime() - duration * 0.5) < 0.05; }, 5000);
    auto* sheet = new BlurEditor(model, area, false, {}, window);
    sheet->show();
    sheet->setChoice(FollowChoice::area);
    // Done is pressed on a sheet that shows its picture, as the user presses it.
    waitIdle([&] { return sheet->canvas().hasFrame(); }, 30000);
    waitIdle([] { return false; }, 300);
    std::optional<StallWatchdog> watchdog;
    if (why) watchdog.emplace(pid_t(gettid()));
    std::optional<StallMeter> stalls;
    stalls.emplace(watchdog ? &*watchdog : nullptr);
    QElapsedTimer tracking;
    tracking.start();
    sheet->done();
    double whileTracking = 0;
    waitIdle(
        [&] {
            if (sheet->progress()) whileTracking = stalls->longest();
            return !sheet->progress();
        },
        600000);
    const double seconds = double(tracking.nsecsElapsed()) / 1e9;
    const bool stored = !sheet->failure() && model.style().blurs.front().follow.has_value();
    std::printf("tracking %.1f s of recording from the sheet: %.2f s, %.1f × real time, %s; longest "
                "event-loop stall %.1f ms while tracking, %.1f ms with the store (%u hardware threads)\n",
                duration, seconds, duration / std::max(seconds, 1e-9), stored ? "stored" : "failed",
                whileTracking, stalls->longest(), std::thread::hardware_concurrency());
    stalls.reset();
    watchdog.reset();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
