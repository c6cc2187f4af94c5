// The inspector on a 10-minute project: one step of a slider drag on the look page (the slider's
// write through the editor model's edit path, the plan rebuilt, and every shown section refreshing
// from the change signal), and the inspector's own share of a change of the style made elsewhere
// (an undo, a look applied): the time of the same change with the inspector shown minus without.
// Prints p50 and p95 in milliseconds. One frame at 60 Hz is 16.7 ms.

#include "editor/EditorModel.h"
#include "inspector/InspectorView.h"
#include "inspector/LabeledSlider.h"
#include "model/PackageLayout.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace nembor {
namespace {

constexpr double duration = 600;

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

struct BenchProject {
    QTemporaryDir folder;
    SettingsStore defaults{folder.filePath(QStringLiteral("settings.ini"))};
    std::shared_ptr<StillClock> clock = std::make_shared<StillClock>();
    UndoManager undo;
    std::unique_ptr<EditorModel> model;

    BenchProject() {
        SettingsStore::setShared(&defaults);
        const QString package = folder.filePath(QStringLiteral("Bench.kavrelnembor"));
        QDir().mkpath(package);
        PointerLog log;
        for (int i = 0; i <= duration * 60; ++i) {
            const double t = i / 60.0;
            log.samples.push_back({t, 0.5 + 0.4 * std::sin(t * 0.31), 0.5 + 0.4 * std::cos(t * 0.17)});
        }
        for (double t = 1; t < duration; t += 4)
            log.clicks.push_back({t, 0.5, 0.5});
        QFile pointer(QDir(package).filePath(QString::fromLatin1(PackageLayout::pointerFile)));
        pointer.open(QIODevice::WriteOnly);
        pointer.write(log.encoded());
        pointer.close();
        ProjectFile file;
        file.url = package;
        file.project.name = QStringLiteral("Bench");
        file.project.duration = duration;
        file.project.pixelWidth = 2880;
        file.project.pixelHeight = 1800;
        file.project.audioSources = std::vector<AudioSource>{AudioSource::microphone, AudioSource::system};
        EditorModel::Services services;
        services.clock = clock;
        services.defaults = &defaults;
        // The composition is measured by editor-edit-bench; here it is never built.
        services.makeComposition = [](const QString&, std::shared_ptr<const RenderPlan>, QSize) {
            return std::expected<Composition, CompositionError>(std::unexpected(CompositionError{}));
        };
        model = std::make_unique<EditorModel>(file, services);
        model->setUndoManager(&undo);
        for (int i = 0; i < 20; ++i) {
            BlurRegion area;
            area.id = QUuid::createUuid();
            area.width = area.height = 0.1;
            area.start = i * 20;
            area.end = i * 20 + 10;
            model->saveBlur(area);
        }
    }
    ~BenchProject() {
        model.reset();
        SettingsStore::setShared(nullptr);
    }
};

struct Figures {
    double p50 = 0;
    double p95 = 0;
};

Figures figures(std::vector<double> ms) {
    std::ranges::sort(ms);
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// Times `rounds` changes of the style's shadow made outside the inspector.
std::vector<double> changes(BenchProject& project, int rounds) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        project.clock->time += 1;
        QElapsedTimer timer;
        timer.start();
        project.model->changeStyle([i](ProjectStyle& s) { s.shadow = 0.2 + 0.001 * (i % 500); });
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace
} // namespace nembor

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace nembor;
    constexpr int rounds = 300;

    BenchProject project;
    InspectorPageStore pages(project.defaults);
    pages.setPage(InspectorPage::look);
    InspectorView inspector(*project.model, pages);
    inspector.resize(300, 1000);
    inspector.show();
    QApplication::processEvents();

    // A drag of the padding slider: each step as a mouse move sets it.
    QSlider* padding = nullptr;
    for (auto* slider : inspector.findChildren<QSlider*>())
        if (slider->accessibleName() == QStringLiteral("Padding")) padding = slider;
    if (!padding) {
        std::fprintf(stderr, "no Padding slider\n");
        return 1;
    }
    std::vector<double> drag;
    for (int i = 0; i < rounds; ++i) {
        project.clock->time += 1.0 / 60;
        QElapsedTimer timer;
        timer.start();
        padding->setValue((i * 7) % LabeledSlider::steps);
        drag.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures dragged = figures(drag);

    // A change of the style made elsewhere, with each page shown, against the model alone.
    BenchProject alone;
    const Figures model = figures(changes(alone, rounds));
    std::printf("slider drag step (model + plan + sections), look page: p50 %.3f ms, p95 %.3f ms\n",
                dragged.p50, dragged.p95);
    std::printf("style change, model alone:                           p50 %.3f ms, p95 %.3f ms\n", model.p50,
                model.p95);
    for (InspectorPage page : allInspectorPages) {
        pages.setPage(page);
        QApplication::processEvents();
        const Figures shown = figures(changes(project, rounds));
        std::printf(
            "style change with the %-5s page shown:              p50 %.3f ms, p95 %.3f ms; inspector share "
            "p50 %.3f ms\n",
            qPrintable(rawValue(page)), shown.p50, shown.p95, shown.p50 - model.p50);
    }
    return 0;
}
