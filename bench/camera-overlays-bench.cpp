// Time and allocations of the per-frame lookups of the camera bubble, the camera layouts, the
// transition windows, the speed badge and the shortcut label.

#include "render/CameraLayoutState.h"
#include "render/CameraPlacement.h"
#include "render/ShortcutOverlay.h"
#include "render/SpeedBadge.h"
#include "render/TransitionWindow.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

constexpr double recordingLength = 600;

// One hundred segments of six seconds, every other one left out, some sped up: fifty cuts.
EditMap mapWithFiftyCuts() {
    EditList edits;
    for (int i = 1; i < 100; ++i)
        edits.split(i * 6.0, recordingLength);
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 1) edits.toggleRemoved(i * 6.0, recordingLength);
        if (i % 6 == 0) edits.setSpeed(1 + i % 5, i * 6.0);
    }
    return EditMap(edits, recordingLength, 3, 3);
}

// Calls lookup at times spread over [0, span) and counts the allocations per call.
template <class Lookup> void measure(benchmark::State& state, double span, Lookup lookup) {
    double t = 0;
    const long long before = nembor::bench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(t));
        t += span / 997;
        if (t > span) t -= span;
    }
    state.counters["allocations/call"] =
        benchmark::Counter(double(nembor::bench::allocationCount() - before) / double(state.iterations()));
}

void BM_CameraLayoutAt(benchmark::State& state) {
    std::vector<CameraMoment> moments;
    for (int i = 0; i < 20; ++i)
        moments.push_back({QUuid::createUuid(), CameraMoment::Layout(i % 3), i * 30.0, i * 30.0 + 12});
    const QRectF bubble(1601.4, 48.6, 270, 270);
    measure(state, recordingLength,
            [&](double t) { return layoutAt(moments, t, 1920, 1080, bubble, CameraShape::circle, true); });
}

void BM_BubbleRectAt(benchmark::State& state) {
    CameraPlacement placement = CameraPlacement::fixed({});
    const auto corners = CameraPlacement::alternatives({});
    for (int i = 1; i < 30; ++i)
        placement.moves.push_back({i * 20.0, corners[i % corners.size()]});
    const CameraPlacement::Bubble bubble;
    measure(state, recordingLength, [&](double t) { return placement.bubbleRectAt(bubble, t, 1920, 1080); });
}

void BM_SpeedAt(benchmark::State& state) {
    const EditMap map = mapWithFiftyCuts();
    measure(state, map.duration, [&](double t) { return SpeedBadge::speedAt(map, t); });
}

void BM_TransitionWindowAt(benchmark::State& state) {
    const EditMap map = mapWithFiftyCuts();
    const auto windows = TransitionWindow::windows(map, CutTransition::slide);
    state.counters["windows"] = double(windows.size());
    measure(state, map.duration, [&](double t) { return TransitionWindow::at(windows, t); });
}

void BM_ShortcutActive(benchmark::State& state) {
    std::vector<ShortcutPress> presses;
    for (int i = 0; i < 200; ++i)
        presses.push_back({i * 3.0, QStringLiteral("⌘⇧K")});
    measure(state, recordingLength, [&](double t) { return ShortcutOverlay::active(presses, t); });
}

BENCHMARK(BM_CameraLayoutAt);
BENCHMARK(BM_BubbleRectAt);
BENCHMARK(BM_SpeedAt);
BENCHMARK(BM_TransitionWindowAt);
BENCHMARK(BM_ShortcutActive);

} // namespace

BENCHMARK_MAIN();
