// What the input monitors cost while a recording runs: the cursor poll (twenty times a second),
// the window list (ten times a second) and building the window log at the end. The polls on the
// X server need a display (run under xvfb-run); without one those benchmarks report an error.

#include "platform/input/CursorSource.h"
#include "platform/input/SyntheticDesktop.h"
#include "platform/input/WindowList.h"
#include "recording/CursorShapeRecorder.h"
#include "recording/WindowLogger.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

// A fingerprint of a large cursor picture, as every poll of a cursor never seen before hashes it.
void BM_CursorFingerprint64(benchmark::State& state) {
    CursorImage cursor;
    cursor.image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
    cursor.image.fill(Qt::darkCyan);
    cursor.hotSpot = {3, 4};
    for (auto _ : state)
        benchmark::DoNotOptimize(CursorShapeRecorder::fingerprint(cursor));
}
BENCHMARK(BM_CursorFingerprint64);

// One poll of the X server's cursor when it did not change: what a recording pays twenty times a
// second most of the time.
void BM_CursorPollOnXServer(benchmark::State& state) {
    auto source = CursorSource::open();
    if (!source) {
        state.SkipWithError("no X display");
        return;
    }
    CursorShapeRecorder recorder([&] { return (*source)->current(); });
    for (auto _ : state)
        recorder.poll();
    state.counters["shapes"] = double(recorder.shapes().size());
}
BENCHMARK(BM_CursorPollOnXServer);

// One window-list sample with twenty windows on screen.
void BM_WindowListTwentyWindows(benchmark::State& state) {
    auto desk = SyntheticDesktop::open();
    auto list = WindowList::open();
    if (!desk || !list) {
        state.SkipWithError("no X display");
        return;
    }
    for (int i = 0; i < 20; ++i)
        (*desk)->createWindow(QRect(20 * i, 15 * i, 400, 300));
    const QRectF area(0, 0, 1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowLogger::keepVisible((*list)->onScreen(), area, 0));
}
BENCHMARK(BM_WindowListTwentyWindows);

// The window log of ten minutes in which one of eight windows moves every second.
void BM_WindowLogTenMinutes(benchmark::State& state) {
    std::vector<WindowLogger::Look> looks;
    for (int second = 0; second < 600; ++second) {
        WindowLogger::Look look{100.0 + second, {}};
        for (std::uint32_t w = 0; w < 8; ++w)
            look.windows.emplace_back(
                w + 1, QRectF(10.0 * w + (w == std::uint32_t(second % 8) ? second : 0), 20, 300, 200));
        looks.push_back(std::move(look));
    }
    const std::vector<PauseTimeline::Pause> pauses{{200, 230}, {400, 401}};
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowLogger::buildLog(looks, QRectF(0, 0, 1920, 1080), pauses, 100, 600));
}
BENCHMARK(BM_WindowLogTenMinutes);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Holds the display open so that it does not reset between the benchmarks' own connections.
    auto display = SyntheticDesktop::open();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
