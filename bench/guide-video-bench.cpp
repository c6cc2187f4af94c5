// Making the video project of a 20-step guide of 2880 × 1800 screenshots: the slides alone (step
// pictures read, marked, fitted over their blurred fill), one slide, the movie alone, and the
// whole make with its records and thumbnail.
// Run: guide-video-bench [--benchmark_filter=...]

#include "guides/GuidePackage.h"
#include "guides/GuideVideoMaker.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

QImage screenPicture(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(238, 238, 242));
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, width, 60), QColor(215, 215, 220));
    QLinearGradient gradient(0, 0, width / 3.0, height / 2.0);
    gradient.setColorAt(0, QColor(30 + seed * 9 % 200, 90, 160));
    gradient.setColorAt(1, QColor(220, 140, 60 + seed * 7 % 180));
    p.fillRect(QRect(width / 2, 140, width / 3, height / 2), gradient);
    QFont font;
    font.setPixelSize(26);
    p.setFont(font);
    for (int line = 0; line < height / 40; ++line)
        p.drawText(
            QPoint(60, 120 + line * 38),
            QStringLiteral("Step %1, line %2 of a document with words and numbers").arg(seed).arg(line));
    return picture;
}

struct TwentySteps {
    QTemporaryDir folder;
    QString guideFolder;
    Guide guide;

    TwentySteps() {
        guideFolder = makeGuidePackage(folder.filePath(QStringLiteral("Guides"))).value();
        guide.title = QStringLiteral("Twenty steps");
        for (int i = 0; i < 20; ++i) {
            GuideStep step;
            step.id = QUuid::createUuid();
            step.title = QStringLiteral("Open the panel number %1").arg(i + 1);
            step.text =
                QStringLiteral("Click the button in the corner. Then choose the second entry of the menu.");
            step.image = storeStepPicture(screenPicture(2880, 1800, i), guideFolder).value();
            step.pixelWidth = 2880;
            step.pixelHeight = 1800;
            if (i % 3 == 1) step.crop = GuideRect{0.1, 0.1, 0.6, 0.5};
            step.click = GuidePoint{0.3 + 0.02 * i, 0.4};
            step.annotations = {GuideAnnotation::clickRing(step.click->x, step.click->y, 2880, 1800)};
            guide.steps.push_back(step);
        }
    }
};

TwentySteps& fixture() {
    static TwentySteps steps;
    return steps;
}

void BM_Slides(benchmark::State& state) {
    for (auto _ : state) {
        auto steps = GuideVideoMaker::makeSteps(fixture().guide, fixture().guideFolder);
        benchmark::DoNotOptimize(steps.data());
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_Slides)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OneSlide(benchmark::State& state) {
    const QImage picture = screenPicture(2880, 1800, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(GuideVideoMaker::composeSlide(picture, 2880, 1800).picture.constBits());
}
BENCHMARK(BM_OneSlide)->Unit(benchmark::kMillisecond);

void BM_Movie(benchmark::State& state) {
    QSize size;
    const auto steps = GuideVideoMaker::makeSteps(fixture().guide, fixture().guideFolder, &size);
    double duration = 0;
    for (const auto& step : steps)
        duration += step.length;
    QTemporaryDir out;
    for (auto _ : state) {
        if (!GuideVideoMaker::writeMovie(steps, out.filePath(QStringLiteral("recording.mov")), size,
                                         duration))
            state.SkipWithError("writing failed");
    }
    state.counters["frames"] = double(GuideVideoMaker::movieFrames(steps, duration).size());
    state.counters["seconds of video"] = duration;
}
BENCHMARK(BM_Movie)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MakeTwentyStepVideo(benchmark::State& state) {
    QTemporaryDir staging;
    for (auto _ : state) {
        auto made =
            GuideVideoMaker::make(fixture().guide, fixture().guideFolder, {staging.path(), nullptr, {}});
        if (!made) {
            state.SkipWithError("make failed");
            break;
        }
        state.PauseTiming();
        QDir(*made).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeTwentyStepVideo)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
