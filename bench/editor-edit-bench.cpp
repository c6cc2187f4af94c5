// The cost of one slider edit in the editor on a 10-minute project with a click every 4 s, a pointer
// sampled 60 times a second, cuts and a sped-up stretch: the style change through the editor
// model's edit path (compare, undo, plan rebuild, save scheduled) on the main thread, and the
// composition that the model then builds on a worker for the player. One frame at 60 Hz is 16.7 ms.

#include "composition/CompositionBuilder.h"
#include "editor/EditorModel.h"
#include "model/PackageLayout.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>

namespace nembor {
namespace {

constexpr double duration = 600;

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

// A clock whose timers never fire: the save stays scheduled, as it does during a drag.
class StillClock final : public EditorClock {
public:
    double now() const override { return time; }
    TimerID startTimer(double, std::function<void()>) override { return ++last; }
    void cancelTimer(TimerID) override {}
    double time = 0;

private:
    TimerID last = 0;
};

CompositionBuilder::Sources sources() {
    CompositionBuilder::Sources s;
    s.recording = QStringLiteral("recording.mov");
    s.videoEnd = duration;
    s.audioTracks = 1;
    return s;
}

struct Bench {
    QTemporaryDir folder;
    SettingsStore defaults{folder.filePath(QStringLiteral("settings.ini"))};
    std::shared_ptr<StillClock> clock = std::make_shared<StillClock>();
    UndoManager undo;
    std::unique_ptr<EditorModel> model;

    Bench() {
        SettingsStore::setShared(&defaults);
        const QString package = folder.filePath(QStringLiteral("Bench.kavrelnembor"));
        QDir().mkpath(package);
        QFile pointer(QDir(package).filePath(QString::fromLatin1(PackageLayout::pointerFile)));
        pointer.open(QIODevice::WriteOnly);
        pointer.write(makeLog().encoded());
        pointer.close();

        ProjectStyle style;
        for (double t = 30; t < duration; t += 60)
            style.edits.split(t, duration);
        style.edits.toggleRemoved(90, duration);
        style.edits.setSpeed(2, 150);
        QFile styleFile(QDir(package).filePath(QString::fromLatin1(PackageLayout::styleFile)));
        styleFile.open(QIODevice::WriteOnly);
        styleFile.write(*encodeStyleJson(style, JsonForm::package));
        styleFile.close();

        ProjectFile file;
        file.url = package;
        file.project.name = QStringLiteral("Bench");
        file.project.duration = duration;
        file.project.pixelWidth = 2880;
        file.project.pixelHeight = 1800;
        file.project.scale = 2;
        file.project.audioSources = std::vector<AudioSource>{AudioSource::microphone};
        EditorModel::Services services;
        services.clock = clock;
        services.defaults = &defaults;
        services.makeComposition = [](const QString&, std::shared_ptr<const RenderPlan> plan, QSize size) {
            return CompositionBuilder::build(sources(), std::move(plan), size);
        };
        model = std::make_unique<EditorModel>(file, services);
        model->setUndoManager(&undo);
    }
    ~Bench() {
        model.reset();
        SettingsStore::setShared(nullptr);
    }

    // One step of a padding slider, 1/60 s after the one before.
    void slide(int step) {
        clock->time += 1.0 / 60;
        model->changeStyle([step](ProjectStyle& s) { s.padding = 0.05 + 0.001 * (step % 100); });
    }
};

void sliderEdit(benchmark::State& state) {
    Bench bench;
    int plans = 0;
    QObject::connect(bench.model.get(), &EditorModel::planChanged, [&] { ++plans; });
    int step = 0;
    for (auto _ : state)
        bench.slide(++step);
    state.counters["undo steps"] = bench.undo.undoCount();
    state.counters["plans per edit"] = double(plans) / double(step);
}
BENCHMARK(sliderEdit)->Unit(benchmark::kMillisecond);

void sliderEditWithComposition(benchmark::State& state) {
    Bench bench;
    int step = 0;
    for (auto _ : state) {
        bench.slide(++step);
        auto composition =
            CompositionBuilder::build(sources(), bench.model->sharedPlan(),
                                      EditorModel::previewRenderSize(bench.model->previewStyle()));
        benchmark::DoNotOptimize(composition);
    }
}
BENCHMARK(sliderEditWithComposition)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nembor

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
