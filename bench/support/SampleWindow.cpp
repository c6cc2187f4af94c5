#include "support/SampleWindow.h"

#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "model/SampleProject.h"
#include "platform/core/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace nembor::bench {

namespace {

QString buildSample(SampleProject::Options options, const QTemporaryDir& root) {
    options.stagingFolder = root.filePath(QStringLiteral("Staging"));
    options.projectsFolder = root.filePath(QStringLiteral("Projects"));
    options.fallbackProjectsFolder = root.filePath(QStringLiteral("Own"));
    std::fprintf(stderr, "building the sample project…\n");
    auto built = SampleProject::create(options);
    if (!built) {
        std::fprintf(stderr, "sample not made: %s\n", qPrintable(built.error().message));
        return {};
    }
    return *built;
}

} // namespace

BenchRoot::BenchRoot()
    : defaults_(std::make_unique<SettingsStore>(folder_.filePath(QStringLiteral("defaults.conf")))) {
    SettingsStore::setShared(defaults_.get());
}

BenchRoot::~BenchRoot() = default;

QString benchPackage(int argc, char** argv, const QTemporaryDir& root) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    return buildSample({}, root);
}

QString smallSamplePackage(const QTemporaryDir& root) {
    SampleProject::Options options;
    options.pixelsPerPoint = 0.5;
    options.cameraScale = 0.25;
    options.screenFrames = 120;
    options.cameraLength = 2.0;
    return buildSample(options, root);
}

EditorWindow* openBenchWindow(const QString& package) {
    EditorWindow* window = EditorWindowController::open(package);
    if (!window) return nullptr;
    window->resize(1280, 820);
    QElapsedTimer timer;
    timer.start();
    while (!(window->editorView() && window->editorView()->preview().framesShown() > 0)) {
        if (timer.elapsed() > 60000) {
            std::fprintf(stderr, "the project did not open\n");
            return nullptr;
        }
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return window;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace nembor::bench
