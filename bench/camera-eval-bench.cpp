// Evaluates the automatic camera, the cursor and the reframing path for every frame of a
// 10-minute plan at 60 frames per second, and reports the time and the allocations per frame.
// Building the tracks (once per plan) is measured on its own.

#include "render/CameraTrack.h"
#include "render/CursorTrack.h"
#include "render/FramePath.h"
#include "render/ZoomSegment.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace nembor {
namespace {

constexpr double duration = 600;
constexpr int frameRate = 60;
constexpr int frames = static_cast<int>(duration * frameRate);

// A pointer that wanders, rests now and then, clicks every few seconds and changes shape.
PointerLog makeLog() {
    PointerLog log;
    for (double t = 0; t <= duration; t += 1.0 / 60) {
        if (std::fmod(t, 11.0) > 8.0) continue; // a rest of 3 s in every 11
        log.samples.push_back(
            {t, 0.5 + 0.4 * std::sin(t * 0.7) * std::cos(t * 0.13), 0.5 + 0.4 * std::sin(t * 0.41 + 1)});
    }
    for (double t = 1.3; t < duration; t += 3.7) {
        log.clicks.push_back(
            {t, 0.5 + 0.45 * std::sin(t * 1.7), 0.5 + 0.45 * std::cos(t * 0.9), Click::Button::left});
        if (static_cast<int>(t) % 5 == 0)
            log.clicks.push_back({t + 0.4, 0.2 + 0.6 * std::abs(std::sin(t)), 0.3, Click::Button::left});
    }
    for (double t = 0.5; t < duration; t += 7.0)
        log.shapeChanges.push_back({t, static_cast<int>(t) % 4 - 1});
    return log;
}

struct Plan {
    PointerLog log = makeLog();
    CursorTrack cursor{log, 60 * std::pow(0.15, 0.5), false, duration};
    CursorTrack raw{log, 0, true, duration};
    CameraTrack landscape;
    CameraTrack vertical;
    ScreenLayout landscapeLayout = CameraTrack::screenLayout(1920, 1080, 2880, 1800, 0.08);
    ScreenLayout verticalLayout = CameraTrack::screenLayout(1080, 1920, 2880, 1800, 0.08);

    Plan() {
        landscape.segments = ZoomSegment::automatic(log.clicks, ZoomSegment::timing(2, 0.5), duration);
        landscape.effect = ZoomEffect::tilt;
        landscape.strength = 0.7;

        std::vector<Keyframe<FocusPoint>> keyframes;
        for (double t = 30; t < duration; t += 90)
            keyframes.push_back({QUuid::createUuid(), t, {0.3, 0.6}});
        const double base = Framing::automaticScale(verticalLayout.screen.height(), 1080, 1920).value_or(1);
        vertical.segments = ZoomSegment::automatic(log.clicks, ZoomSegment::timing(1.5, 0.5), duration);
        vertical.effect = ZoomEffect::swing;
        vertical.strength = 0.7;
        vertical.framing = Framing{base,
                                   FramePath::build(true, KeyframeTrack<FocusPoint>(std::move(keyframes)),
                                                    raw.xs, raw.ys, duration, 0.4, 0.6),
                                   true};
    }
};

const Plan& plan() {
    static const Plan p;
    return p;
}

// Runs evaluate(t) for every frame of the plan in each iteration, counting only the allocations
// made inside the frame loop (the harness allocates between iterations).
template <class F> void everyFrame(benchmark::State& state, F evaluate) {
    long long made = 0;
    for (auto _ : state) {
        const long long before = nembor::bench::allocationCount();
        for (int f = 0; f < frames; ++f)
            benchmark::DoNotOptimize(evaluate(f / double(frameRate)));
        made += nembor::bench::allocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / (static_cast<double>(state.iterations()) * frames);
}

double evaluateCamera(const CameraTrack& track, const ScreenLayout& layout, double t) {
    const CameraState s = track.state(t);
    const QPointF centre = CameraTrack::viewportCenter(layout, s.centerX, s.centerY, s.zoom);
    return s.zoom + s.tiltX + s.tiltY + s.swing + s.spotlight + centre.x() + centre.y();
}

double evaluateCursor(const CursorTrack& track, double t) {
    double sum = 0;
    if (const auto p = CursorTrack::position(track.xs, track.ys, t)) sum += p->x() + p->y();
    sum += CursorTrack::shape(track.shapeChanges, t);
    sum += CursorTrack::visibility(track.activity, t);
    sum += CursorTrack::pressAmount(track.clicks, t);
    for (const CursorTrack::Ripple& r : CursorTrack::ripples(track.clicks, t))
        sum += r.progress;
    return sum;
}

void cameraLandscape(benchmark::State& state) {
    const Plan& p = plan();
    everyFrame(state, [&](double t) { return evaluateCamera(p.landscape, p.landscapeLayout, t); });
}

void cameraReframed(benchmark::State& state) {
    const Plan& p = plan();
    everyFrame(state, [&](double t) { return evaluateCamera(p.vertical, p.verticalLayout, t); });
}

void cursor(benchmark::State& state) {
    const Plan& p = plan();
    everyFrame(state, [&](double t) { return evaluateCursor(p.cursor, t); });
}

void framePath(benchmark::State& state) {
    const FramePath& path = plan().vertical.framing->follow;
    everyFrame(state, [&](double t) { return path.position(t); });
}

void wholeFrame(benchmark::State& state) {
    const Plan& p = plan();
    everyFrame(state, [&](double t) {
        return evaluateCamera(p.vertical, p.verticalLayout, t) + evaluateCursor(p.cursor, t);
    });
}

void buildTracks(benchmark::State& state) {
    const Plan& p = plan();
    for (auto _ : state) {
        const CursorTrack track(p.log, 9, false, duration);
        const auto segments = ZoomSegment::automatic(p.log.clicks, ZoomSegment::timing(2, 0.5), duration);
        const FramePath path = FramePath::build(true, {}, p.raw.xs, p.raw.ys, duration, 0.4, 0.6);
        benchmark::DoNotOptimize(track.xs.data());
        benchmark::DoNotOptimize(segments.data());
        benchmark::DoNotOptimize(path.xs.data());
    }
}

BENCHMARK(cameraLandscape)->Unit(benchmark::kMillisecond);
BENCHMARK(cameraReframed)->Unit(benchmark::kMillisecond);
BENCHMARK(cursor)->Unit(benchmark::kMillisecond);
BENCHMARK(framePath)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(buildTracks)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nembor

BENCHMARK_MAIN();
