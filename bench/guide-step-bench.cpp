// The main-thread-free work of one guide step: writing a full-screen step picture as PNG at the
// recorder's compression and at the writer's default, and making the step flight's reduced copy.
// Then what keeping each step costs on the main thread: its line in the capture's journal (with
// the bytes a line takes, and so how many steps the journal's kept room holds on a full disk),
// beside the rewrite of "guide.json" that follows every step.
// Run: guide-step-bench [--benchmark_filter=...]

#include "guides/GuidePackage.h"
#include "guides/GuideRecorder.h"
#include "guides/StepFlightTimeline.h"
#include "recording/SessionJournal.h"

#include <QFont>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

// A desktop-like picture: flat panels, text and a photo-like gradient, as screens show.
QImage screenPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(238, 238, 242));
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, width, 40), QColor(215, 215, 220));
    QLinearGradient gradient(0, 0, width / 3.0, height / 2.0);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 140, 60));
    p.fillRect(QRect(width / 2, 100, width / 3, height / 2), gradient);
    QFont font;
    font.setPixelSize(18);
    p.setFont(font);
    for (int line = 0; line < height / 30; ++line)
        p.drawText(
            QPoint(40, 80 + line * 28),
            QStringLiteral("Line %1 of a document the user works in, with words and numbers").arg(line));
    return picture;
}

void writePicture(benchmark::State& state, int quality) {
    const QImage picture = screenPicture(int(state.range(0)), int(state.range(1)));
    QTemporaryDir folder;
    for (auto _ : state) {
        auto stored = storeStepPicture(picture, folder.path(), quality);
        if (!stored) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StepPictureRecorderCompression(benchmark::State& state) {
    writePicture(state, GuideRecorder::pngQuality);
}
void BM_StepPictureDefaultCompression(benchmark::State& state) {
    writePicture(state, -1);
}
BENCHMARK(BM_StepPictureRecorderCompression)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepPictureDefaultCompression)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond);

void BM_AnimationCopy(benchmark::State& state) {
    const QImage picture = screenPicture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(downscaleImage(picture, GuideRecorder::animationPixels));
}
BENCHMARK(BM_AnimationCopy)->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// A step as a full disk leaves it: a click with its ring, and why its picture is missing.
GuideStep capturedStep(const QString& folder) {
    GuideStep step;
    step.id = QUuid::createUuid();
    step.pixelWidth = 1920;
    step.pixelHeight = 1080;
    step.click = GuidePoint{0.4375, 0.61};
    step.annotations.push_back(GuideAnnotation::clickRing(0.4375, 0.61, 1920, 1080));
    step.origin = GuideStep::Origin::click;
    step.created = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    step.imageFailure = QDir(folder).filePath(QStringLiteral("Images/%1.png could not be written: No space "
                                                             "left on device")
                                                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    return step;
}

void BM_StepJournalLine(benchmark::State& state) {
    QTemporaryDir folder;
    auto journal = SessionJournal::create(folder.path(), SessionJournal::guideKeptRoom);
    if (!journal) return state.SkipWithError("no journal");
    const GuideStep step = capturedStep(folder.path());
    for (auto _ : state)
        (*journal)->writeStep(step);
    const double bytes = double(QFileInfo(QDir(folder.path()).filePath(sessionJournalFileName)).size());
    state.counters["bytesPerStep"] = bytes / double(state.iterations());
    state.counters["stepsInKeptRoom"] =
        double(SessionJournal::guideKeptRoom) * double(state.iterations()) / bytes;
}
BENCHMARK(BM_StepJournalLine)->Unit(benchmark::kMicrosecond);

// The save after a step of a guide that holds range(0) steps.
void BM_GuideSaveAfterStep(benchmark::State& state) {
    QTemporaryDir folder;
    Guide guide;
    guide.id = QUuid::createUuid();
    for (int i = 0; i < state.range(0); ++i)
        guide.steps.push_back(capturedStep(folder.path()));
    for (auto _ : state)
        if (!saveGuide(guide, folder.path())) state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(QDir(folder.path()).filePath(guideDocumentName)).size());
}
BENCHMARK(BM_GuideSaveAfterStep)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
