// The Settings window: opening it to its first painted picture, switching between pages, and one
// frame of the capture animation preview (drawn every display frame while its page shows).
//
// Runs offscreen over a settings store in a temporary folder.

#include "platform/core/SettingsStore.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZWindow.h"
#include "settings-ui/AnimationSettings.h"
#include "settings-ui/SettingsWindowController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

SettingsContext benchContext() {
    SettingsHooks hooks;
    hooks.recording.displays = [] {
        return std::vector<RecordingDisplay>{{1, QStringLiteral("display-1"), QStringLiteral("Display"),
                                              RecordingDisplay::frameRateChoices(60, {60})}};
    };
    return {SettingsModels::shared(), hooks};
}

CapabilityProbe fixedProbe() {
    CapabilityProbe probe;
    probe.camera = CapabilityProbe::Camera::available;
    probe.microphoneSource = probe.xinput2 = probe.speechModel = true;
    return probe;
}

void BM_OpenSettingsWindowToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        SettingsNavigation::shared().setSection(SettingsSection::general);
        SettingsWindowController controller(benchContext(), fixedProbe);
        controller.open(std::nullopt);
        benchmark::DoNotOptimize(controller.window()->grab());
        controller.window()->close();
    }
}
BENCHMARK(BM_OpenSettingsWindowToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_SwitchSettingsPage(benchmark::State& state) {
    SettingsWindowController controller(benchContext(), fixedProbe);
    controller.open(SettingsSection::general);
    std::size_t next = 0;
    for (auto _ : state) {
        const SettingsSection section = allSettingsSections[next++ % allSettingsSections.size()];
        SettingsNavigation::shared().setSection(section);
        benchmark::DoNotOptimize(controller.window()->grab());
    }
    controller.window()->close();
}
BENCHMARK(BM_SwitchSettingsPage)->Unit(benchmark::kMillisecond);

void BM_AnimationPreviewFrame(benchmark::State& state) {
    AnimationPreviewView view;
    view.setStyle(CaptureAnimationStyle(state.range(0)), false);
    double time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.frame(time));
        time += 1.0 / 60;
    }
}
BENCHMARK(BM_AnimationPreviewFrame)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    SettingsStore store(dir.filePath(QStringLiteral("settings.conf")));
    SettingsStore::setShared(&store);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SettingsStore::setShared(nullptr);
    return 0;
}
