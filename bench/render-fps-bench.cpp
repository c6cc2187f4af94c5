// Frames per second of the frame renderer on the sample project: at 1600 pixels wide for the
// preview and at 1920 × 1080 and 3840 × 2160 for export, on one thread and on every core (a pool
// of threads rendering consecutive frames at once), with motion blur off and at its strongest.
// The frames are taken during the first zoom-in, where the camera moves and motion blur samples.
// Runs on one thread are pinned to one core and report milliseconds per frame; every run reports
// frames per second. Each runs for at least 3 s, so that it is measured warm.
// The still screen (from 0.2 s, the screen at about half the recording's size and the camera at
// rest) is measured on one thread too: over consecutive output frames, each showing a recording
// frame of its own, and over one frame rendered again and again ("repeated"); and with the
// camera's background blurred or replaced by the project's ("camera-blur", "camera-studio"), where
// the person is segmented in the camera picture (fast in the preview, balanced in export): over the
// camera pictures the movie gives, over a camera picture new to every frame ("new-camera": nothing
// found before can be reused), and over each camera picture shown twice ("playback": a 30 frames-
// per-second camera in a preview drawn at 60, where the second frame reuses the first one's mask).
// In the preview, a frame of a still screen is drawn at the export's size and reduced only while
// the player is at rest (RenderPlan::previewAtExportSize); while it plays, every frame is drawn at
// its own size. The still screen's preview frames are measured both ways: as drawn at rest, and as
// drawn while playing ("/playing"), the frames that must keep up with the display.
// The zoom-in's frames are also measured at 1920 × 1080 on one thread as if the recording were tiny
// ("/recording:17x17", also 17 × 1079 and 300 × 300: its frames reduced to that size), which
// enlarges the recording, and the tilted cursor drawn in it, many times.
//
// The sample package is built once into a temporary folder. To keep it between runs, name a
// folder in NEMBOR_BENCH_SAMPLE_DIR: a package found there is reused, otherwise it is built there.
// The movie frames are decoded once before any benchmark runs; only rendering is timed.

#include "model/PackageLayout.h"
#include "model/SampleProject.h"
#include "render/FrameRenderer.h"
#include "render/RenderPlan.h"
#include "support/FrameSource.h"
#include "support/PackageFiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace nembor::bench {
namespace {

constexpr const char* sampleFolderVariable = "NEMBOR_BENCH_SAMPLE_DIR";
constexpr double stillStart = 0.2; // output seconds

// The sample package kept in `folder`, if a complete one is there.
std::optional<QString> existingSample(const QString& folder) {
    const QDir dir(folder);
    const QStringList packages = dir.entryList(
        {QStringLiteral("*.") + QLatin1String(PackageLayout::extension)}, QDir::Dirs, QDir::Name);
    for (const QString& name : packages) {
        const QDir package(dir.filePath(name));
        if (QFileInfo(package.filePath(QLatin1String(PackageLayout::projectFile))).isFile() &&
            QFileInfo(package.filePath(QLatin1String(PackageLayout::recordingFile))).isFile())
            return package.absolutePath();
    }
    return std::nullopt;
}

std::optional<QString> buildSample(const QString& folder) {
    if (auto kept = existingSample(folder)) {
        std::fprintf(stderr, "reusing the sample package %s\n", qPrintable(*kept));
        return kept;
    }
    std::fprintf(stderr, "building the sample package in %s\n", qPrintable(folder));
    SampleProject::Options options;
    options.stagingFolder = QDir(folder).filePath(QStringLiteral(".sample-staging"));
    options.projectsFolder = folder;
    auto built = SampleProject::create(options);
    QDir(options.stagingFolder).removeRecursively();
    if (!built) {
        std::fprintf(stderr, "the sample could not be built: %s\n", qPrintable(built.error().message));
        return std::nullopt;
    }
    return *built;
}

struct Fixture {
    // Plans by purpose (preview, export) and motion blur (off, on).
    std::vector<std::unique_ptr<RenderPlan>> plans;
    // Plans without motion blur whose camera background is blur or studio, by purpose: export,
    // preview, and preview as drawn while the player plays.
    std::vector<std::unique_ptr<RenderPlan>> cameraPlans;
    // The preview's plans as drawn while the player plays, by motion blur.
    std::vector<std::unique_ptr<RenderPlan>> playingPlans;
    std::vector<FrameInputs> frames; // consecutive output frames during the first zoom-in
    std::vector<FrameInputs> stills; // consecutive output frames of the still screen
    QSize previewSize;

    const RenderPlan& plan(RenderPlan::Purpose purpose, bool blur, bool playing = false) const {
        if (playing && purpose == RenderPlan::Purpose::preview) return *playingPlans[blur ? 1 : 0];
        return *plans[(purpose == RenderPlan::Purpose::exportFile ? 2 : 0) + (blur ? 1 : 0)];
    }
    const RenderPlan& cameraPlan(RenderPlan::Purpose purpose, CameraBackground background,
                                 bool playing = false) const {
        const int kind = purpose == RenderPlan::Purpose::exportFile ? 2 : playing ? 4 : 0;
        return *cameraPlans[kind + (background == CameraBackground::studio ? 1 : 0)];
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

int coreCount() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Reads the package, builds its four plans and decodes the frames; false after reporting why not.
bool prepare(const QString& packageFolder) {
    auto package = PackageFiles::read(packageFolder);
    if (!package) {
        std::fprintf(stderr, "%s\n", qPrintable(package.error()));
        return false;
    }
    Fixture& f = fixture();
    for (RenderPlan::Purpose purpose : {RenderPlan::Purpose::preview, RenderPlan::Purpose::exportFile}) {
        for (double blur : {0.0, 1.0}) {
            ProjectStyle style = package->style;
            style.motionBlur = blur;
            f.plans.push_back(std::make_unique<RenderPlan>(package->plan(style, purpose)));
        }
        for (CameraBackground background : {CameraBackground::blur, CameraBackground::studio}) {
            ProjectStyle style = package->style;
            style.motionBlur = 0;
            style.cameraBackground = background;
            f.cameraPlans.push_back(std::make_unique<RenderPlan>(package->plan(style, purpose)));
        }
    }
    // As the player draws while it plays.
    const auto playing = [](const RenderPlan& atRest) {
        auto made = std::make_unique<RenderPlan>(atRest);
        made->previewAtExportSize = false;
        return made;
    };
    for (bool blur : {false, true})
        f.playingPlans.push_back(playing(f.plan(RenderPlan::Purpose::preview, blur)));
    for (CameraBackground background : {CameraBackground::blur, CameraBackground::studio})
        f.cameraPlans.push_back(playing(f.cameraPlan(RenderPlan::Purpose::preview, background)));
    const RenderPlan& plan = f.plan(RenderPlan::Purpose::exportFile, true);
    if (plan.camera.segments.empty()) {
        std::fprintf(stderr, "the sample project has no zoom\n");
        return false;
    }
    const QSize output = RenderPlan::outputSize(plan.style);
    f.previewSize = QSize(1600, int(std::lround(1600.0 * output.height() / std::max(1, output.width()))));

    // Consecutive frames from a third of the way into the first zoom-in, where the zoom moves fastest.
    const ZoomSegment& zoom = plan.camera.segments.front();
    const double sourceStart = zoom.zoomInStart + (zoom.zoomInEnd - zoom.zoomInStart) / 3;
    const double start = plan.edits.outputTime(sourceStart);
    // Eight decoded frames (about 20 MB each): the frames in flight of a real export, not one per
    // render of an iteration; threads render each of them more than once.
    const int count = 8;
    auto source = FrameSource::open(package->folder, plan);
    if (!source) {
        std::fprintf(stderr, "%s\n", qPrintable(source.error()));
        return false;
    }
    for (int i = 0; i < 2 * count; ++i) {
        auto inputs =
            source->frames(plan, (i < count ? start : stillStart) + double(i % count) / plan.frameRate);
        if (!inputs) {
            std::fprintf(stderr, "%s\n", qPrintable(inputs.error()));
            return false;
        }
        (i < count ? f.frames : f.stills).push_back(std::move(*inputs));
    }
    std::fprintf(stderr, "%d frames from %.3f s (source %.3f s), zoom-in %.3f–%.3f s\n", count, start,
                 sourceStart, zoom.zoomInStart, zoom.zoomInEnd);
    return true;
}

// Renders the fixture's frames: one frame per iteration on one thread; on more threads, every
// frame once or more per iteration (two renders per thread at least), each thread taking the next
// render not yet started.
// With a camera background, `newCamera` gives every render a camera picture of its own (distinct
// pixels, so nothing found in the previous camera picture can serve it), and `playback` shows each
// camera picture for two renders in a row, as a 30 frames-per-second camera does in a preview drawn
// at 60.
enum class Frames { zoom, still, repeated, newCamera, playback };

// `recording`, when not empty, is the size the recording's frames are reduced to first.
void renderFrames(benchmark::State& state, RenderPlan::Purpose purpose, QSize size, int threads, bool blur,
                  Frames which, CameraBackground background, bool playing, QSize recording) {
    const Fixture& f = fixture();
    // Copies share the decoded pictures.
    std::vector<FrameInputs> frames = which == Frames::zoom       ? f.frames
                                      : which == Frames::repeated ? std::vector<FrameInputs>{f.stills.front()}
                                                                  : f.stills;
    if (!recording.isEmpty())
        for (FrameInputs& frame : frames)
            frame.source = frame.source.scaled(recording, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (which == Frames::newCamera || which == Frames::playback)
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i].camera =
                which == Frames::playback && i % 2 == 1 ? frames[i - 1].camera : frames[i].camera.copy();
    const RenderPlan& plan = background == CameraBackground::original
                                 ? f.plan(purpose, blur, playing)
                                 : f.cameraPlan(purpose, background, playing);
    const FrameRenderer& renderer = FrameRenderer::shared();
    const double width = size.width();
    const double height = size.height();
    auto render = [&](const FrameInputs& in) {
        QImage frame = renderer.render(in.source, in.camera, in.held, plan, in.time, width, height);
        benchmark::DoNotOptimize(frame.constBits());
    };
    // One thread is measured on one core: the frame's own cost, whatever else the machine runs.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool pinned = threads == 1 && sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    if (pinned) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    std::int64_t rendered = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        if (threads == 1) {
            render(frames[next]);
            next = (next + 1) % frames.size();
            ++rendered;
            continue;
        }
        // At least two renders per thread, so that the last frames of an iteration keep most
        // threads busy.
        const std::size_t renders =
            frames.size() * ((2 * std::size_t(threads) + frames.size() - 1) / frames.size());
        std::atomic<std::size_t> index{0};
        std::vector<std::jthread> pool;
        for (int i = 0; i < threads; ++i)
            pool.emplace_back([&] {
                for (std::size_t k = index++; k < renders; k = index++)
                    render(frames[k % frames.size()]);
            });
        pool.clear(); // joins
        rendered += std::int64_t(renders);
    }
    if (pinned) sched_setaffinity(0, sizeof allowed, &allowed);
    state.counters["fps"] = benchmark::Counter(double(rendered), benchmark::Counter::kIsRate);
    state.counters["ms/frame"] = benchmark::Counter(double(rendered) / 1000, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}

void registerBenchmarks() {
    struct Size {
        const char* name;
        RenderPlan::Purpose purpose;
        QSize size;
    };
    const Size sizes[] = {
        {"preview1600", RenderPlan::Purpose::preview, fixture().previewSize},
        {"export1080p", RenderPlan::Purpose::exportFile, QSize(1920, 1080)},
        {"export2160p", RenderPlan::Purpose::exportFile, QSize(3840, 2160)},
    };
    for (const Size& s : sizes)
        for (int threads : {1, coreCount()})
            for (bool blur : {false, true}) {
                const std::string name = std::string("render/") + s.name +
                                         "/threads:" + std::to_string(threads) +
                                         "/blur:" + (blur ? "1" : "0");
                auto* run =
                    benchmark::RegisterBenchmark(name.c_str(), renderFrames, s.purpose, s.size, threads, blur,
                                                 Frames::zoom, CameraBackground::original, false, QSize());
                // One thread's processor time includes the toolkit's own worker threads.
                if (threads == 1) run->MeasureProcessCPUTime();
                run->Unit(benchmark::kMillisecond)
                    ->MinTime(3) // warm: caches filled, memory reused
                    ->UseRealTime();
            }
    for (const QSize recording : {QSize(17, 17), QSize(17, 1079), QSize(300, 300)}) {
        const std::string name = "render/export1080p/recording:" + std::to_string(recording.width()) + "x" +
                                 std::to_string(recording.height());
        benchmark::RegisterBenchmark(name.c_str(), renderFrames, RenderPlan::Purpose::exportFile,
                                     QSize(1920, 1080), 1, false, Frames::zoom, CameraBackground::original,
                                     false, recording)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3)
            ->UseRealTime();
    }
    // The camera is at rest: motion blur has nothing to sample. Also at the preview size of the
    // project window at its default size, where the camera bubble is small.
    std::vector<Size> stillSizes(std::begin(sizes), std::end(sizes));
    stillSizes.insert(stillSizes.begin(), {"preview960", RenderPlan::Purpose::preview, QSize(960, 540)});
    for (const Size& s : stillSizes) {
        const auto add = [&](std::string name, Frames which, CameraBackground background) {
            // A preview's frames as drawn at rest, and as drawn while the player plays (a frame
            // drawn again while at rest does not play).
            const bool preview = s.purpose == RenderPlan::Purpose::preview && which != Frames::repeated;
            for (const bool playing : {false, true}) {
                if (playing && !preview) break;
                const std::string full = name + (playing ? "/playing" : "");
                benchmark::RegisterBenchmark(full.c_str(), renderFrames, s.purpose, s.size, 1, false, which,
                                             background, playing, QSize())
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(3)
                    ->UseRealTime();
            }
        };
        for (const Frames which : {Frames::still, Frames::repeated})
            add(std::string("render/") + s.name + (which == Frames::still ? "/still" : "/still-repeated"),
                which, CameraBackground::original);
        for (CameraBackground background : {CameraBackground::blur, CameraBackground::studio})
            for (const Frames which : {Frames::still, Frames::newCamera, Frames::playback})
                add(std::string("render/") + s.name + "/still/camera-" +
                        (background == CameraBackground::blur ? "blur" : "studio") +
                        (which == Frames::newCamera  ? "/new-camera"
                         : which == Frames::playback ? "/playback"
                                                     : ""),
                    which, background);
    }
}

} // namespace
} // namespace nembor::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::optional<QTemporaryDir> temporary;
    QString folder = qEnvironmentVariable(nembor::bench::sampleFolderVariable);
    if (folder.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::fprintf(stderr, "no temporary folder could be made\n");
            return 1;
        }
        folder = temporary->path();
    } else if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "the folder %s could not be made\n", qPrintable(folder));
        return 1;
    }
    const std::optional<QString> package = nembor::bench::buildSample(QDir(folder).absolutePath());
    if (!package || !nembor::bench::prepare(*package)) return 1;

    nembor::bench::registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
