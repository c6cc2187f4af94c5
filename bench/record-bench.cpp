// Runs one whole capture session through the recording controller on the X display in $DISPLAY
// (the first display, countdown 0, no sound) while a child process animates a large window at
// 30 frames a second, then prints the package it made and what the session cost:
//
//   record-bench SECONDS OUT_DIR [--mode video|videoAndGuide]
//
// OUT_DIR is the projects folder: the finished package lands there under its free name. The
// staging folder is a temporary folder of its own. In videoAndGuide mode one step is added every
// second. Prints the package's files with their sizes, the project record, the CPU seconds per
// recorded second and the time from stop to the opened package.

#include "guides/GuidePackage.h"
#include "model/Preferences.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/SettingsStore.h"
#include "model/CaptureMode.h"
#include "recording/RecordingController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec) +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e-6;
}

// Handles events as they come (a 10 ms ticker wakes the loop), without spinning, so that the CPU
// time measured is the session's.
bool runUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The child's work: a window over the middle of the first display, redrawn 30 times a second.
int animate(double seconds) {
    auto content = nembor::readScreenContent(true);
    if (!content || content->displays.empty()) return 1;
    const QRect d = content->displays.front().frame;
    auto window = nembor::TestPatternWindow::open(
        QRect(d.x() + d.width() / 4, d.y() + d.height() / 4, d.width() / 2, d.height() / 2),
        QStringLiteral("record-bench"), std::int64_t(getpid())); // the child's, not the recorder's
    if (!window) return 1;
    (*window)->animate(30);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    (*window)->animate(0);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: record-bench SECONDS OUT_DIR [--mode video|videoAndGuide]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace nembor;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The animation runs in a child process made before anything else, so the CPU time measured
    // is the session's alone.
    const double childSeconds = argc > 1 ? std::atof(argv[1]) + 5 : 0;
    const pid_t child = childSeconds > 5 ? fork() : -1;
    if (child == 0) _exit(animate(childSeconds));
    struct StopChild {
        pid_t pid;
        ~StopChild() {
            if (pid <= 0) return;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stopChild{child};
    if (child > 0) std::this_thread::sleep_for(std::chrono::milliseconds(700));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return usage();
    bool ok = false;
    const double seconds = args[1].toDouble(&ok);
    if (!ok || seconds <= 0) return usage();
    const QString out = QDir(args[2]).absolutePath();
    CaptureMode mode = CaptureMode::video;
    if (args.size() >= 5 && args[3] == QLatin1String("--mode")) {
        const auto parsed = captureModeFromRawValue(args[4]);
        if (!parsed || *parsed == CaptureMode::guide) return usage();
        mode = *parsed;
    }

    auto content = readScreenContent(true);
    if (!content || content->displays.empty()) {
        std::fprintf(stderr, "record-bench: %s\n",
                     qPrintable(content ? QStringLiteral("no display") : content.error().message));
        return 1;
    }
    const ScreenDisplay display = content->displays.front();

    QTemporaryDir support;
    SettingsStore defaults(support.filePath(QStringLiteral("settings.ini")));
    Preferences preferences(defaults);
    preferences.setCountdown(0);
    preferences.setPlaySounds(false);
    StorageLocations::Environment environment;
    environment.documentsFolder = out;
    environment.applicationSupportFolder = support.filePath(QStringLiteral("Support"));
    environment.cachesFolder = support.filePath(QStringLiteral("Caches"));
    environment.moviesFolder = support.filePath(QStringLiteral("Movies"));
    environment.realHomeFolder = QDir::homePath();
    StorageLocations storage(defaults, environment);
    ProjectLibrary library;

    QString opened;
    RecordingController::Services services;
    services.preferences = &preferences;
    services.storage = &storage;
    services.library = &library;
    services.openProject = [&](const QString& path) { opened = path; };
    services.openGuide = services.openProject;
    RecordingController controller(defaults, services);
    controller.setMode(mode);

    QTimer ticker;
    ticker.start(10);
    const double cpuBefore = cpuSeconds();
    controller.start(display, display.name);
    if (!runUntil([&] { return controller.phase().kind == RecordingPhase::Kind::recording; }, 10000)) {
        std::fprintf(stderr, "record-bench: the session did not start: %s\n",
                     qPrintable(controller.errorMessage().value_or(QStringLiteral("(no message)"))));
        return 1;
    }
    QElapsedTimer recording;
    recording.start();
    qint64 nextStep = 1000;
    while (recording.elapsed() < qint64(seconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (mode == CaptureMode::videoAndGuide && recording.elapsed() >= nextStep) {
            controller.addStep();
            nextStep += 1000;
        }
    }
    const auto statistics =
        controller.recorder() ? controller.recorder()->streamStatistics() : ScreenStreamStatistics{};
    const std::int64_t written = controller.recorder() ? controller.recorder()->writer().framesWritten() : 0;
    QElapsedTimer saving;
    saving.start();
    bool done = false;
    controller.stop(std::nullopt, [&] { done = true; });
    if (!runUntil([&] { return done; }, 120000) || opened.isEmpty()) {
        std::fprintf(stderr, "record-bench: the session was not saved: %s\n",
                     qPrintable(controller.errorMessage().value_or(QStringLiteral("(no message)"))));
        return 1;
    }
    const double saveSeconds = double(saving.elapsed()) / 1000;
    const double cpu = cpuSeconds() - cpuBefore;

    std::printf("package: %s\n", qPrintable(opened));
    const QFileInfoList files =
        QDir(opened).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files)
        std::printf("  %-20s %10lld bytes%s\n", qPrintable(file.fileName()), file.isDir() ? 0LL : file.size(),
                    file.isDir() ? " (folder)" : "");
    if (auto item = ProjectLibrary::libraryItem(opened); item && item->file) {
        const Project& p = item->file->project;
        std::printf("project: \"%s\", %s %s, %.2f s, %lld x %lld, %lld fps\n", qPrintable(p.name),
                    p.sourceKind == Project::SourceKind::display ? "display" : "window",
                    qPrintable(p.sourceName), p.duration, static_cast<long long>(p.pixelWidth),
                    static_cast<long long>(p.pixelHeight),
                    static_cast<long long>(p.framesPerSecond.value_or(0)));
    }
    std::printf("frames delivered: %lld, skipped: %lld, written by the stop: %lld\n",
                static_cast<long long>(statistics.framesDelivered),
                static_cast<long long>(statistics.framesSkipped), static_cast<long long>(written));
    std::printf("cpu: %.3f s per recorded second; stop to saved: %.2f s\n", cpu / seconds, saveSeconds);
    if (auto guide = loadGuide(QDir(opened).filePath(QStringLiteral("Guide"))))
        std::printf("guide: %zu steps\n", guide->steps.size());
    if (controller.errorMessage()) std::printf("notice: %s\n", qPrintable(*controller.errorMessage()));
    return 0;
}
