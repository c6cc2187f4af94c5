// Builds the full-size sample project into a folder and reports how long it took and the peak
// memory of the process. Usage: sample-project-bench OUT_DIR (the package stays there).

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
    options.progress = [&](double f) {
        const int percent = int(f * 100);
        if (percent / 10 != lastPercent / 10) std::fprintf(stderr, "%d%%\n", percent);
        lastPercent = percent;
    };

    const auto start = std::chrono::steady_clock::now();
    auto built = nembor::SampleProject::create(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QDir(options.stagingFolder).removeRecursively();
    if (!built) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(built.error().message));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("package: %s\n", qPrintable(*built));
    std::printf("time: %.2f s\n", seconds);
    std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
