#include "support/SampleWindow.h"

#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "model/SampleProject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace nembor::bench {

QString benchPackage(int argc, char** argv, const QTemporaryDir& root) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    SampleProject::Options options;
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

} // namespace nembor::bench
