// Milliseconds per camera frame (the sample project's 1280 × 720 camera) of person segmentation at
// each quality level, and of the whole background replacement (mask, backdrop, blend) for "Blur"
// and "Studio" in the preview (fast) and in export (balanced). Everything runs on one thread pinned
// to one core, as a frame is rendered on one thread; the networks and working pictures are kept
// from frame to frame, as on a render thread.

#include "model/SampleProject.h"
#include "platform/image/PictureBuffer.h"
#include "platform/vision/PersonSegmenter.h"
#include "render/CameraComposite.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdio>

namespace nembor::bench {
namespace {

// A few consecutive frames of the camera movie, so that each iteration segments a new picture.
const std::vector<QImage>& frames() {
    static const std::vector<QImage> all = [] {
        std::vector<QImage> made;
        for (int i = 0; i < 8; ++i)
            made.push_back(SampleProject::cameraFrame(2.0 + i / 30.0));
        return made;
    }();
    return all;
}

// Pins the calling thread to the core it runs on while it lives.
class OneCore {
public:
    OneCore() {
        pinned_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0;
        if (!pinned_) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() {
        if (pinned_) sched_setaffinity(0, sizeof allowed_, &allowed_);
    }

private:
    cpu_set_t allowed_;
    bool pinned_ = false;
};

void perFrame(benchmark::State& state, std::int64_t count) {
    state.counters["ms/frame"] =
        benchmark::Counter(double(count) / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void mask(benchmark::State& state, PersonSegmenter::Quality quality) {
    image::keepWorkOnCallingThreads();
    const OneCore pin;
    PersonSegmenter* segmenter = PersonSegmenter::ofThisThread();
    if (!segmenter) {
        state.SkipWithError("the person segmentation networks are not built");
        return;
    }
    std::int64_t count = 0;
    for (auto _ : state) {
        const QImage& frame = frames()[std::size_t(count++) % frames().size()];
        auto made = segmenter->mask(frame, quality, 0.004 * frame.height());
        benchmark::DoNotOptimize(made);
    }
    perFrame(state, count);
}

void background(benchmark::State& state, CameraBackground kind, RenderPlan::Purpose purpose) {
    image::keepWorkOnCallingThreads();
    const OneCore pin;
    if (!PersonSegmenter::ofThisThread()) {
        state.SkipWithError("the person segmentation networks are not built");
        return;
    }
    const ProjectStyle style;
    std::int64_t count = 0;
    for (auto _ : state) {
        const QImage& frame = frames()[std::size_t(count++) % frames().size()];
        QImage made = applyCameraBackground(kind, frame, style, purpose, std::nullopt, 1.0);
        benchmark::DoNotOptimize(made.constBits());
    }
    perFrame(state, count);
}

void registerBenchmarks() {
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
    };
    timed(benchmark::RegisterBenchmark("mask/fast", mask, PersonSegmenter::Quality::fast));
    timed(benchmark::RegisterBenchmark("mask/balanced", mask, PersonSegmenter::Quality::balanced));
    for (auto purpose : {RenderPlan::Purpose::preview, RenderPlan::Purpose::exportFile})
        for (auto kind : {CameraBackground::blur, CameraBackground::studio}) {
            const std::string name = std::string("background/") +
                                     (kind == CameraBackground::blur ? "blur/" : "studio/") +
                                     (purpose == RenderPlan::Purpose::preview ? "preview" : "export");
            timed(benchmark::RegisterBenchmark(name.c_str(), background, kind, purpose));
        }
}

} // namespace
} // namespace nembor::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    nembor::bench::registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
