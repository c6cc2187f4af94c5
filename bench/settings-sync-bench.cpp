// Settings synchronisation on the main thread: the snapshot taken at every change of the user
// defaults (72 settings, 51 of them parts of the new-project style), a whole write of the sync
// file, and applying a file that changes every new-project value.

#include "settings/NemborSettingsSync.h"
#include "settings/SettingsSyncFile.h"

#include "model/Preferences.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

struct Computer {
    QTemporaryDir dir;
    QTemporaryDir shared;
    SettingsStore store{dir.filePath(QStringLiteral("settings.conf"))};
    SettingsSync engine{store};

    Computer() {
        ProjectStyle style;
        style.fontFamily = QStringLiteral("Inter");
        style.padding = 0.11;
        NewProjectStyle::save(store, style);
        NemborSettingsSync::configure(engine, store, [] {});
        engine.setWriteDelay(std::chrono::hours(1));
        engine.turnOn(shared.path());
    }
};

void snapshot(benchmark::State& state) {
    Computer c;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.engine.snapshot());
}
BENCHMARK(snapshot)->Unit(benchmark::kMillisecond);

// A change of an unrelated key: what every user-defaults change costs while sync is on.
void unrelatedChange(benchmark::State& state) {
    Computer c;
    int i = 0;
    for (auto _ : state)
        c.store.setInt(QStringLiteral("unrelated"), ++i);
}
BENCHMARK(unrelatedChange)->Unit(benchmark::kMillisecond);

void push(benchmark::State& state) {
    Computer c;
    for (auto _ : state)
        c.engine.push();
}
BENCHMARK(push)->Unit(benchmark::kMillisecond);

// Applying a file whose new-project values all differ from this computer's.
void applyNewProjectValues(benchmark::State& state) {
    Computer c;
    QJsonObject values;
    for (const auto& entry : NemborSettingsSync::syncedSettings(c.store))
        values.insert(entry.key, *entry.read());
    ProjectStyle other;
    other.padding = 0.2;
    other.cornerRadius = 0.1;
    other.color = RGBA{0.2, 0.4, 0.6, 1};
    const QJsonObject changed = NemborSettingsSync::styleDictionary(other, false);
    QJsonObject root;
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NewProjectStyle::save(c.store, ProjectStyle{});
        c.engine.resetSnapshots();
        QJsonObject settings = values;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            settings.insert(QStringLiteral("new_project.") + it.key(), it.value());
        root.insert(QStringLiteral("settings"), settings);
        root.insert(QStringLiteral("flip"), ++flip);
        state.ResumeTiming();
        c.engine.apply(root);
    }
}
BENCHMARK(applyNewProjectValues)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
