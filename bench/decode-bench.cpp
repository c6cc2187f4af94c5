// Decodes every frame of the sample project's screen recording at 1600 pixels wide.
// The sample is built first into a temporary folder (full size: 540 frames of 2880 × 1800 HEVC),
// unless NEMBOR_SAMPLE_PACKAGE names a package built before (sample-project-bench makes one).

#include "model/SampleProject.h"
#include "platform/media/VideoFrameReader.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QString samplePackage() {
    static QTemporaryDir folder;
    static QString package = [] {
        const QString given = qEnvironmentVariable("NEMBOR_SAMPLE_PACKAGE");
        if (!given.isEmpty()) return given;
        nembor::SampleProject::Options options;
        options.stagingFolder = folder.filePath(QStringLiteral("Staging"));
        options.projectsFolder = folder.filePath(QStringLiteral("Projects"));
        auto built = nembor::SampleProject::create(options);
        if (!built) {
            std::fprintf(stderr, "the sample could not be built: %s\n", qPrintable(built.error().message));
            return QString();
        }
        return *built;
    }();
    return package;
}

void DecodeSampleRecordingAt1600(benchmark::State& state) {
    const QString package = samplePackage();
    if (package.isEmpty()) {
        state.SkipWithError("no sample");
        return;
    }
    const QString movie = QDir(package).filePath(QStringLiteral("recording.mov"));
    std::int64_t frames = 0;
    for (auto _ : state) {
        nembor::VideoFrameReaderSettings settings;
        settings.maximumSize = QSize(1600, 1600);
        auto reader = nembor::VideoFrameReader::open(movie, settings);
        if (!reader) {
            state.SkipWithError("the recording does not open");
            return;
        }
        while (true) {
            auto frame = (*reader)->nextFrame();
            if (!frame || !*frame) break;
            benchmark::DoNotOptimize((*frame)->image.constBits());
            ++frames;
        }
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeSampleRecordingAt1600)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
