// Decoding speed of movie pictures at a maximum size: a run of frames in order (the editor's
// playback and the exporter), and scattered single pictures (thumbnails, scrubbing).

#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace nembor;

namespace {

constexpr int frames = 120;
constexpr double rate = 60;

// A 2-second 1280 × 720 H.264 movie, written once for every benchmark.
const QString& moviePath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath("bench.mp4");
        MovieWriterSettings settings;
        settings.video.width = 1280;
        settings.video.height = 720;
        settings.video.frameRate = rate;
        settings.video.maxKeyFrameInterval = 60;
        settings.video.speed = VideoEncoding::Speed::fast;
        auto writer = MovieWriter::create(file, settings);
        if (!writer) return QString();
        QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
        for (int n = 0; n < frames; ++n) {
            picture.fill(QColor(40, 60, 90));
            QPainter painter(&picture);
            painter.fillRect(100 + 8 * n, 200, 300, 200, QColor(240, 140, 40));
            painter.end();
            (void)(*writer)->appendPicture(picture, MediaTime::ofFrame(n, rate));
        }
        (void)(*writer)->finish();
        return file;
    }();
    return path;
}

void framesInOrder(benchmark::State& state) {
    const QSize maximum(int(state.range(0)), int(state.range(0)));
    moviePath(); // written before timing starts
    for (auto _ : state) {
        auto reader = VideoFrameReader::open(moviePath(), {.maximumSize = maximum});
        if (!reader) {
            state.SkipWithError("no movie");
            return;
        }
        for (int n = 0; n < frames; ++n)
            benchmark::DoNotOptimize((*reader)->frameAt(MediaTime::ofFrame(n, rate)));
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(framesInOrder)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);

void scatteredFrames(benchmark::State& state) {
    auto reader = VideoFrameReader::open(moviePath(), {.maximumSize = QSize(640, 640)});
    if (!reader) {
        state.SkipWithError("no movie");
        return;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0, frames / rate);
    for (auto _ : state)
        benchmark::DoNotOptimize((*reader)->frameAt(time(random)));
}
BENCHMARK(scatteredFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
