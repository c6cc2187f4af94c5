// Builds the full-size sample project into a folder and reports how long it took, where the time
// went (the screen movie, the camera movie, the rest: pictures, records, thumbnail and the move
// into place, told apart by the build's own progress) and the peak memory of the process.
// Usage: sample-project-bench OUT_DIR (the package stays there).
//
// Target: the sample ready in at most 25 s on two cores (taskset -c 0-1). Nearly all of the time
// is the screen movie's encoder: at its standard preset the sample took 43 s there (screen movie
// 40 s, camera movie 2.9 s, 75 s of processor time); at the fastest preset, as recordings are
// written, 23 s (screen movie 21 s, camera movie 1.5 s, 48 s of processor time).

#include "model/SampleProject.h"

#include <QDir>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    nembor::SampleProject::Options options;
    options.stagingFolder = out + QStringLiteral("/.sample-staging");
    options.projectsFolder = out;
    int lastPercent = -1;
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The build's progress: the screen movie up to 0.85, the camera movie up to 0.97.
    double screenDone = 0, cameraDone = 0;
    options.progress = [&](double f) {
        const int percent = int(f * 100);
        if (percent / 10 != lastPercent / 10) std::fprintf(stderr, "%d%%\n", percent);
        lastPercent = percent;
        if (f >= 0.85 && screenDone == 0) screenDone = since();
        if (f >= 0.97 && cameraDone == 0) cameraDone = since();
    };

    auto built = nembor::SampleProject::create(options);
    const double seconds = since();
    QDir(options.stagingFolder).removeRecursively();
    if (!built) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(built.error().message));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("package: %s\n", qPrintable(*built));
    std::printf("time: %.2f s (screen movie %.2f s, camera movie %.2f s, the rest %.2f s)\n", seconds,
                screenDone, cameraDone - screenDone, seconds - cameraDone);
    std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
