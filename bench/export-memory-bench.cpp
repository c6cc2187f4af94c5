// Checks that an export's peak memory does not grow with the project's length. Generates a
// 1-minute and a 10-minute recording (ffmpeg's test pattern with a tone, 1280x720 at 30 fps, into
// packages made here), exports each through the real exporter in a child process of its own, and
// prints the peak memory of each export, their ratio, and how fast the resident memory of the
// 10-minute export grows once it has started (sampled every half second of the export, fitted by
// least squares against the video time exported, leaving out the first tenth). Usage:
//   export-memory-bench [--fps N] [--gif] [--threads N] [--keep DIR] [--trace FILE]
// --fps is the movie's frame rate (default 10: memory depends on the frames in flight, not on the
// rate, and the 10-minute export stays short); --gif exports the GIF instead of the 1920x1080
// movie; --trace writes the 10-minute export's samples to FILE as CSV: its resident and anonymous
// memory, and what malloc has handed out and holds from the system. Exits non-zero when the
// 10-minute peak is more than 10 % above the 1-minute one or its memory grows by more than 0.5 MiB
// per minute of video, or with one sentence when anything fails.
//
// The child mode (`--child PACKAGE SECONDS OUT [--gif] [--fps N] [--threads N] [--trace FILE]`)
// runs one export and prints its frames, time, the peak memory of its process and the growth of
// its memory.

#include "composition/GifExporter.h"
#include "composition/VideoExporter.h"
#include "model/ExportDestination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nembor;

constexpr int recordingWidth = 1280;
constexpr int recordingHeight = 720;

int fail(const QString& sentence) {
    std::fprintf(stderr, "%s\n", qPrintable(sentence));
    return 1;
}

double peakMebibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double residentMebibytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident anonymous memory, from /proc/self/smaps_rollup.
double anonymousMebibytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.starts_with("Anonymous:")) return std::stod(line.substr(10)) / 1024.0;
    return 0;
}

// Resident memory against the video time exported, sampled every half second of the export.
struct MemoryTrace {
    struct Sample {
        double videoMinutes;
        double mebibytes;
        double anonymous; // MiB
        double heapInUse; // MiB handed out by malloc, mapped blocks included
        double heapHeld;  // MiB malloc holds from the system
    };
    std::vector<Sample> samples;
    std::chrono::steady_clock::time_point last{};

    void take(double videoSeconds) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(500)) return;
        last = now;
        const struct mallinfo2 heap = mallinfo2();
        constexpr double mebibyte = 1024.0 * 1024.0;
        samples.push_back({videoSeconds / 60.0, residentMebibytes(), anonymousMebibytes(),
                           double(heap.uordblks + heap.hblkhd) / mebibyte,
                           double(heap.arena + heap.hblkhd) / mebibyte});
    }

    // MiB per minute of video by least squares over the samples past the first tenth of the video.
    std::optional<double> slope(double totalMinutes) const {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Sample& sample : samples) {
            if (sample.videoMinutes < totalMinutes / 10) continue;
            n += 1;
            sx += sample.videoMinutes;
            sy += sample.mebibytes;
            sxx += sample.videoMinutes * sample.videoMinutes;
            sxy += sample.videoMinutes * sample.mebibytes;
        }
        const double spread = n * sxx - sx * sx;
        if (n < 4 || spread <= 0) return std::nullopt;
        return (n * sxy - sx * sy) / spread;
    }
};

std::optional<QString> takeOption(QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size()) return std::nullopt;
    QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

// Exports one package in this process and prints what the parent reads.
int runChild(QStringList args) {
    const bool gif = takeFlag(args, QStringLiteral("--gif"));
    const int fps = takeOption(args, QStringLiteral("--fps")).value_or(QStringLiteral("10")).toInt();
    const int threads = takeOption(args, QStringLiteral("--threads")).value_or(QStringLiteral("0")).toInt();
    const std::optional<QString> tracePath = takeOption(args, QStringLiteral("--trace"));
    if (args.size() != 3 || fps < 1)
        return fail(QStringLiteral("The child export needs PACKAGE SECONDS OUT."));
    const double seconds = args[1].toDouble();

    ExportRequest request;
    request.project.duration = seconds;
    request.project.pixelWidth = recordingWidth;
    request.project.pixelHeight = recordingHeight;
    request.style.destination = ExportDestination::youtube;
    request.packageFolder = args[0];
    request.frameRate = fps;
    request.target = args[2];
    request.stagingFolder = QDir(QFileInfo(args[2]).absolutePath()).filePath(QStringLiteral(".staging"));

    const auto start = std::chrono::steady_clock::now();
    MemoryTrace trace;
    const auto progress = [&trace, seconds](double fraction) { trace.take(fraction * seconds); };
    std::expected<void, ExportError> exported;
    std::int64_t frames = 0;
    if (gif) {
        GifExporter exporter(threads);
        exported = exporter.exportGIF(request, progress);
        frames = GifExporter::frameEstimate(seconds);
    } else {
        VideoExporter exporter(threads);
        exported = exporter.exportMovie(request, progress);
        frames = std::int64_t(std::ceil(seconds * fps));
    }
    if (!exported) return fail(exported.error().message);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames: %lld in %.1f s\n", static_cast<long long>(frames), took);
    std::printf("peak memory: %.1f MiB\n", peakMebibytes());
    if (!trace.samples.empty())
        std::printf("resident memory: %.1f MiB at %.1f min of video, %.1f MiB at %.1f min\n",
                    trace.samples.front().mebibytes, trace.samples.front().videoMinutes,
                    trace.samples.back().mebibytes, trace.samples.back().videoMinutes);
    if (const std::optional<double> slope = trace.slope(seconds / 60.0))
        std::printf("memory growth: %.2f MiB per minute of video\n", *slope);
    if (tracePath) {
        std::ofstream out(tracePath->toStdString());
        out << "video minutes,resident MiB,anonymous MiB,heap in use MiB,heap held MiB\n";
        for (const MemoryTrace::Sample& sample : trace.samples)
            out << sample.videoMinutes << ',' << sample.mebibytes << ',' << sample.anonymous << ','
                << sample.heapInUse << ',' << sample.heapHeld << '\n';
        if (!out) return fail(QStringLiteral("The memory trace could not be written."));
    }
    return 0;
}

// A package folder holding a recording of `seconds`: a moving test pattern and a tone.
std::optional<QString> makePackage(const QString& folder, int seconds) {
    const QString package = QDir(folder).filePath(QStringLiteral("Length-%1.kavrelnembor").arg(seconds));
    QDir().mkpath(package);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin",
                  "-v",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(recordingWidth).arg(recordingHeight),
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=440:sample_rate=48000",
                  "-t",
                  QString::number(seconds),
                  "-c:v",
                  "libx264",
                  "-preset",
                  "ultrafast",
                  "-g",
                  "60",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-ac",
                  "2",
                  QDir(package).filePath(QStringLiteral("recording.mov"))});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return std::nullopt;
    return package;
}

struct ChildResult {
    double peak = 0;
    std::optional<double> growth; // MiB per minute of video
    QString summary;
};

std::expected<ChildResult, QString> exportInChild(const QString& package, int seconds, const QString& out,
                                                  const QStringList& passOn) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{"--child", package, QString::number(seconds), out} + passOn);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::unexpected(QStringLiteral("The export of the %1-second recording failed.").arg(seconds));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("peak memory: ([0-9.]+) MiB")).match(output);
    const QRegularExpressionMatch frames =
        QRegularExpression(QStringLiteral("frames: ([^\n]+)")).match(output);
    if (!peak.hasMatch())
        return std::unexpected(
            QStringLiteral("The export of the %1-second recording did not report its memory.").arg(seconds));
    const QRegularExpressionMatch growth =
        QRegularExpression(QStringLiteral("memory growth: (-?[0-9.]+) MiB")).match(output);
    return ChildResult{peak.captured(1).toDouble(),
                       growth.hasMatch() ? std::optional(growth.captured(1).toDouble()) : std::nullopt,
                       frames.captured(1)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (takeFlag(args, QStringLiteral("--child"))) return runChild(args);

    QStringList passOn;
    const bool gif = takeFlag(args, QStringLiteral("--gif"));
    if (gif) passOn << QStringLiteral("--gif");
    if (auto fps = takeOption(args, QStringLiteral("--fps"))) passOn << QStringLiteral("--fps") << *fps;
    if (auto threads = takeOption(args, QStringLiteral("--threads")))
        passOn << QStringLiteral("--threads") << *threads;
    const std::optional<QString> keep = takeOption(args, QStringLiteral("--keep"));
    const std::optional<QString> tracePath = takeOption(args, QStringLiteral("--trace"));
    if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--fps N] [--gif] [--threads N] [--keep DIR] [--trace FILE]\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir temporary;
    if (!keep && !temporary.isValid()) return fail(QStringLiteral("No temporary folder could be made."));
    const QString folder = keep ? QDir(*keep).absolutePath() : temporary.path();
    QDir().mkpath(folder);

    const int lengths[] = {60, 600};
    double peaks[2] = {};
    std::optional<double> growth;
    for (int i = 0; i < 2; ++i) {
        const int seconds = lengths[i];
        std::printf("generating a %d-minute recording\n", seconds / 60);
        std::fflush(stdout);
        const std::optional<QString> package = makePackage(folder, seconds);
        if (!package)
            return fail(QStringLiteral("The %1-minute recording could not be generated.").arg(seconds / 60));
        const QString out =
            QDir(folder).filePath(QStringLiteral("Length-%1.%2").arg(seconds).arg(gif ? "gif" : "mp4"));
        QStringList childOptions = passOn;
        if (tracePath && seconds == lengths[1])
            childOptions << QStringLiteral("--trace") << QFileInfo(*tracePath).absoluteFilePath();
        auto result = exportInChild(*package, seconds, out, childOptions);
        if (!result) return fail(result.error());
        peaks[i] = result->peak;
        growth = result->growth;
        std::printf(
            "%2d-minute export (%s): frames %s, peak memory %.1f MiB, growth %s MiB per minute of video\n",
            seconds / 60, gif ? "GIF" : "MP4", qPrintable(result->summary), result->peak,
            growth ? qPrintable(QString::number(*growth, 'f', 2)) : "(too few samples)");
        std::fflush(stdout);
        if (!keep) QDir(*package).removeRecursively();
    }
    const double ratio = peaks[1] / peaks[0];
    std::printf("ratio (10 minutes / 1 minute): %.3f\n", ratio);
    bool within = true;
    if (ratio > 1.10) {
        std::printf("the 10-minute export's peak memory is more than 10 %% above the 1-minute one's\n");
        within = false;
    }
    if (!growth) {
        std::printf("the 10-minute export gave too few memory samples for its growth\n");
        within = false;
    } else if (*growth > 0.5) {
        std::printf("the 10-minute export's memory grows by more than 0.5 MiB per minute of video\n");
        within = false;
    }
    if (within) std::printf("within 10 %% and 0.5 MiB per minute of video\n");
    return within ? 0 : 1;
}
