// Builds the render plan of a 10-minute vertical project, once afresh (as an export does) and once
// with a warm render cache (as the editor does after an edit that touches no cached input).

#include "render/RenderCache.h"
#include "render/RenderPlan.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace nembor {
namespace {

constexpr double duration = 600;

Project makeProject() {
    Project project;
    project.name = QStringLiteral("Bench");
    project.duration = duration;
    project.pixelWidth = 2880;
    project.pixelHeight = 1800;
    project.scale = 2;
    project.cameraLead = 0;
    return project;
}

// A pointer sampled 60 times per second that drifts around the screen and clicks every 4 s.
PointerLog makeLog() {
    PointerLog log;
    for (int i = 0; i <= duration * 60; ++i) {
        const double t = i / 60.0;
        log.samples.push_back({t, 0.5 + 0.4 * std::sin(t * 0.31), 0.5 + 0.4 * std::cos(t * 0.17)});
    }
    for (double t = 1; t < duration; t += 4)
        log.clicks.push_back({t, 0.5 + 0.4 * std::sin(t * 0.31), 0.5});
    return log;
}

ProjectStyle makeStyle() {
    ProjectStyle style;
    style.destination = ExportDestination::shorts;
    return style;
}

void buildAfresh(benchmark::State& state) {
    const Project project = makeProject();
    const PointerLog log = makeLog();
    const ProjectStyle style = makeStyle();
    for (auto _ : state) {
        RenderPlan plan(project, log, style, std::nullopt, RenderPlan::Purpose::exportFile, 60, nullptr, {});
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(buildAfresh)->Unit(benchmark::kMillisecond);

void buildWithWarmCache(benchmark::State& state) {
    const Project project = makeProject();
    const PointerLog log = makeLog();
    ProjectStyle style = makeStyle();
    RenderCache cache;
    RenderPlan warm(project, log, style, std::nullopt, RenderPlan::Purpose::preview, 60, &cache, {});
    benchmark::DoNotOptimize(warm);
    for (auto _ : state) {
        style.showSpeed = !style.showSpeed; // an edit that no cached value depends on
        RenderPlan plan(project, log, style, std::nullopt, RenderPlan::Purpose::preview, 60, &cache, {});
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(buildWithWarmCache)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nembor

BENCHMARK_MAIN();
