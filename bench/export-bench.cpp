// Exports a project package to an MP4 file through the real exporter and reports its progress,
// the frames per second of the whole export and the peak memory of the process. Usage:
//   export-bench PACKAGE OUT.mp4 [--destination NAME] [--threads N] [--motion-blur off|default|full]
//                [--gif OUT.gif]
//   export-bench PACKAGE FOLDER --all-versions
// NAME is a stored destination ("youtube", "youtube4K", "shorts", "linkedIn", "x", "custom");
// without it the package's style decides. --motion-blur sets the style's motion blur: none, the
// default style's amount, or the strongest; without it the package's style decides. With --gif the GIF is
// exported too, after the movie, with the same report (its peak memory is the process's, so it includes the
// movie's export). Each file is made in a staging folder beside it and moved onto it when complete. With
// --all-versions the package is opened in an editor model and every version its own style chooses
// is exported into FOLDER through the model's export run, as the Export command does, so the
// whole run is measured as a user starts it. A single export opens the recording first, as the editor
// has before a person exports (loading the media back-end), and times that apart. Exits non-zero
// with one sentence on any failure.

#include "composition/GifExporter.h"
#include "composition/VideoExporter.h"
#include "editor/EditorModel.h"
#include "platform/core/SettingsStore.h"
#include "model/ExportDestination.h"
#include "model/PackageLayout.h"
#include "platform/media/MovieAsset.h"
#include "support/PackageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using namespace nembor;
using namespace nembor::bench;

int fail(const QString& sentence) {
    std::fprintf(stderr, "%s\n", qPrintable(sentence));
    return 1;
}

std::optional<ExportDestination> destinationNamed(const QString& name) {
    for (const auto& c : jsonCases(std::type_identity<ExportDestination>{}))
        if (name == QLatin1String(c.text)) return c.value;
    return std::nullopt;
}

// The style's motion blur for --motion-blur.
std::optional<double> motionBlurNamed(const QString& name) {
    if (name == QLatin1String("off")) return 0.0;
    if (name == QLatin1String("default")) return ProjectStyle().motionBlur;
    if (name == QLatin1String("full")) return 1.0;
    return std::nullopt;
}

// Peak resident memory of this process in MiB.
double peakMebibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// CPU seconds this process has used on all its threads, user and system.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::optional<QString> takeOption(QStringList& args, const QString& name, bool& missing) {
    const qsizetype at = args.indexOf(name);
    if (at < 0) return std::nullopt;
    if (at + 1 >= args.size()) {
        missing = true;
        return std::nullopt;
    }
    QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

// Every version of the package through the editor model's run into the folder.
// The package's own style decides; nothing is written into the package.
int exportAllVersions(const PackageFiles& package, const QString& folder) {
    QTemporaryDir scratch;
    SettingsStore defaults(scratch.filePath(QStringLiteral("settings.ini")));
    SettingsStore::setShared(&defaults);
    EditorModel::Services services;
    services.defaults = &defaults;
    int status = 0;
    {
        EditorModel model(ProjectFile{package.folder, package.project}, services);
        const QString target = QFileInfo(folder).absoluteFilePath();
        const QString staging = QDir(target).filePath(QStringLiteral(".export-staging"));
        model.setExportStagingFolder(staging);
        const auto versions = model.exportVersionList();
        std::printf("exporting %zu version(s) of %s at %d fps into %s\n", versions.size(),
                    qPrintable(package.folder), model.selectedPreset(), qPrintable(target));
        std::fflush(stdout);
        int lastTenth = -1;
        QObject::connect(&model, &EditorModel::exportProgressChanged, [&] {
            if (!model.exportProgress()) return;
            const int tenth = int(*model.exportProgress() * 10);
            if (tenth == lastTenth) return;
            lastTenth = tenth;
            std::printf("progress %3.0f %%\n", *model.exportProgress() * 100);
            std::fflush(stdout);
        });
        QObject::connect(&model, &EditorModel::exportedURLChanged, [&] {
            if (model.exportedURL()) std::printf("exported: %s\n", qPrintable(*model.exportedURL()));
        });
        const auto start = std::chrono::steady_clock::now();
        model.exportVersions(target);
        while (model.isExporting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QDir(staging).removeRecursively();
        if (model.exportError()) {
            status = fail(*model.exportError());
        } else {
            const double frames =
                std::ceil(model.outputDuration() * model.selectedPreset()) * double(versions.size());
            std::printf("run: %zu version(s), %.0f frames in %.2f s, %.1f frames per second\n",
                        versions.size(), frames, seconds, frames / seconds);
            if (model.exportNote()) std::printf("note: %s\n", qPrintable(*model.exportNote()));
            std::printf("peak memory: %.1f MiB\n", peakMebibytes());
        }
    }
    SettingsStore::setShared(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool missing = false;
    const std::optional<QString> destinationName = takeOption(args, QStringLiteral("--destination"), missing);
    const std::optional<QString> threadsText = takeOption(args, QStringLiteral("--threads"), missing);
    const std::optional<QString> gifTarget = takeOption(args, QStringLiteral("--gif"), missing);
    const std::optional<QString> blurName = takeOption(args, QStringLiteral("--motion-blur"), missing);
    const bool allVersions = args.removeAll(QStringLiteral("--all-versions")) > 0;
    if (missing || args.size() != 2 ||
        (allVersions && (threadsText || destinationName || gifTarget || blurName))) {
        std::fprintf(stderr,
                     "usage: %s PACKAGE OUT.mp4 [--destination NAME] [--threads N] "
                     "[--motion-blur off|default|full] [--gif OUT.gif]\n"
                     "       %s PACKAGE FOLDER --all-versions\n",
                     argv[0], argv[0]);
        return 2;
    }
    auto package = PackageFiles::read(args[0]);
    if (!package) return fail(package.error());
    if (allVersions) return exportAllVersions(*package, args[1]);

    VideoExporter::Request request;
    request.project = package->project;
    request.log = package->log;
    request.style = package->style;
    if (destinationName) {
        const std::optional<ExportDestination> destination = destinationNamed(*destinationName);
        if (!destination) return fail(QStringLiteral("\"%1\" is not a destination.").arg(*destinationName));
        request.style.destination = *destination;
    }
    if (blurName) {
        const std::optional<double> blur = motionBlurNamed(*blurName);
        if (!blur) return fail(QStringLiteral("--motion-blur takes off, default or full."));
        request.style.motionBlur = *blur;
    }
    int threads = 0;
    if (threadsText) {
        bool ok = false;
        threads = threadsText->toInt(&ok);
        if (!ok || threads < 1 || threads > 256)
            return fail(QStringLiteral("--threads needs a number from 1 to 256."));
    }
    request.packageFolder = package->folder;
    request.frameRate =
        package->style.frameRate > 0 ? int(std::min<std::int64_t>(package->style.frameRate, 1000)) : 60;
    request.target = QFileInfo(args[1]).absoluteFilePath();
    request.stagingFolder =
        QDir(QFileInfo(request.target).absolutePath()).filePath(QStringLiteral(".export-staging"));
    request.soundServices = PackageFiles::soundServices();

    const VideoExporter::Output output = VideoExporter::output(request.style);
    const QSize size = pixelSize(output.preset);
    std::printf(
        "exporting %s: %dx%d %s at %d fps, %lld bit/s, motion blur %.2f\n", qPrintable(args[0]), size.width(),
        size.height(), qPrintable(label(output.codec)), request.frameRate,
        static_cast<long long>(VideoExporter::bitRate(output.preset, output.codec, request.frameRate)),
        request.style.motionBlur);
    std::fflush(stdout);

    // The editor has the recording open, and with it the media back-end loaded, before a person
    // exports: loaded here too, and timed apart from the export.
    const auto loading = std::chrono::steady_clock::now();
    if (!MovieAsset::open(QDir(request.packageFolder).filePath(QLatin1String(PackageLayout::recordingFile))))
        return fail(QStringLiteral("The recording could not be opened."));
    std::printf("recording opened (media back-end loaded) in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - loading).count());

    VideoExporter exporter(threads);
    const double cpuAtStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    int lastTenth = -1;
    const auto report = [&](double p) {
        const int tenth = int(p * 10);
        if (tenth == lastTenth) return;
        lastTenth = tenth;
        std::printf("progress %3.0f %%\n", p * 100);
        std::fflush(stdout);
    };
    auto exported = exporter.exportMovie(request, report);
    QDir(request.stagingFolder).removeRecursively();
    if (!exported) return fail(exported.error().message);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double frames = std::ceil(package->plan(request.style, RenderPlan::Purpose::exportFile).edits.duration *
                              request.frameRate);
    std::printf("exported: %s\n", qPrintable(request.target));
    std::printf("frames: %.0f in %.2f s, %.1f frames per second (%d frames in flight)\n", frames, seconds,
                frames / seconds, exporter.framesInFlight());
    const double cpu = cpuSeconds() - cpuAtStart;
    std::printf("cpu: %.1f s, %.1f ms a frame\n", cpu, frames > 0 ? cpu * 1000 / frames : 0.0);
    std::printf("peak memory: %.1f MiB\n", peakMebibytes());
    if (!gifTarget) return 0;

    GifExporter::Request gifRequest = request;
    gifRequest.target = QFileInfo(*gifTarget).absoluteFilePath();
    gifRequest.stagingFolder =
        QDir(QFileInfo(gifRequest.target).absolutePath()).filePath(QStringLiteral(".export-staging"));
    const QSize gifSize = GifExporter::renderSize(output.preset);
    std::printf("exporting the GIF: %dx%d at %d fps\n", gifSize.width(), gifSize.height(),
                GifExporter::frameRate);
    std::fflush(stdout);
    GifExporter gifExporter(threads);
    start = std::chrono::steady_clock::now();
    lastTenth = -1;
    exported = gifExporter.exportGIF(gifRequest, report);
    QDir(gifRequest.stagingFolder).removeRecursively();
    if (!exported) return fail(exported.error().message);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames = double(GifExporter::frameEstimate(
        package->plan(request.style, RenderPlan::Purpose::exportFile).edits.duration));
    std::printf("exported: %s (%lld bytes)\n", qPrintable(gifRequest.target),
                static_cast<long long>(QFileInfo(gifRequest.target).size()));
    std::printf("frames: %.0f in %.2f s, %.1f frames per second (%d frames in flight)\n", frames, seconds,
                frames / seconds, gifExporter.framesInFlight());
    std::printf("peak memory: %.1f MiB\n", peakMebibytes());
    return 0;
}
