// How long tracking an area takes for ranges of any size over one short recording, and the peak
// memory afterwards.
//
//   tracking-range-bench [budget] [end ...]
//       A 14.3 s 1280 × 720 H.264 recording (FFmpeg's moving test pattern, 30 frames a second, a key
//       frame every 2 s). An area that follows the picture content, anchored at 5 s, is tracked
//       through BlurTracking::trackRegion with the recording's frames from 0 s to each `end`; without
//       ends given: to its own length, 200 s, a day and 1e12 s, then from -1e12 s to its length, and
//       a window area over a one-window log from -1e300 s to 1e300 s. Each case prints the time
//       taken, the frames tracked, the last sample's time and the process's peak memory so far. A
//       case is stopped after `budget` seconds (300 by default) and says so.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <future>
#include <stop_token>
#include <thread>

using namespace nembor;

namespace {

constexpr double kLength = 14.3;

// The process's peak resident memory in MiB (VmHWM).
double peakMebibytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

BlurRegion areaOver(double start, double end, BlurFollow::Target target) {
    BlurRegion region;
    region.id = QUuid::createUuid();
    region.start = start;
    region.end = end;
    region.x = 0.4;
    region.y = 0.35;
    region.width = 0.2;
    region.height = 0.3;
    BlurFollow follow;
    follow.target = target;
    follow.anchor = BlurKeyframe{5, region.x, region.y, region.width, region.height};
    region.follow = follow;
    return region;
}

void runCase(const QString& movie, const BlurRegion& region, const std::optional<WindowLog>& log,
             double budget) {
    int frames = 0;
    const BlurTracking::Progress progress = [&](double) { ++frames; };
    const BlurTracking::FaceFinder noFaces = [](const QImage&) {
        return std::expected<std::vector<NormalizedBox>, BlurTracking::Failure>();
    };
    std::stop_source stop;
    QElapsedTimer timer;
    timer.start();
    auto work = std::async(std::launch::async, [&] {
        return BlurTracking::trackRegion(
            region, log, [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(movie)); },
            noFaces, &progress, stop.get_token());
    });
    if (work.wait_for(std::chrono::duration<double>(budget)) != std::future_status::ready)
        stop.request_stop();
    const auto tracked = work.get();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString range = QStringLiteral("%1 … %2 s").arg(region.start).arg(region.end);
    const char* kind = region.follow->target == BlurFollow::Target::window ? "window" : "area";
    if (!tracked) {
        std::printf("%-6s %-24s %s after %.2f s (%d frames), peak %.0f MiB\n", kind, qPrintable(range),
                    tracked.error().isCancelled() ? "stopped at the budget"
                                                  : qPrintable(tracked.error().message()),
                    seconds, frames, peakMebibytes());
        std::fflush(stdout);
        return;
    }
    const auto samples = tracked->follow->samples();
    std::printf("%-6s %-24s %.2f s, %d frames, last sample at %.2f s, peak %.0f MiB\n", kind,
                qPrintable(range), seconds, frames, samples.empty() ? 0.0 : samples.back().time,
                peakMebibytes());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const double budget = arguments.isEmpty() ? 300 : arguments.front().toDouble();
    std::vector<double> ends;
    for (const QString& a : arguments.mid(1))
        ends.push_back(a.toDouble());
    const bool allCases = ends.empty();
    if (allCases) ends = {kLength, 200, 86400, 1e12};

    QTemporaryDir folder;
    const QString movie = folder.filePath("recording.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t",
                            QString::number(kLength), "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                            "-pix_fmt", "yuv420p", movie});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return 1;
    }

    for (const double end : ends)
        runCase(movie, areaOver(0, end, BlurFollow::Target::area), std::nullopt, budget);
    if (!allCases) return 0;
    runCase(movie, areaOver(-1e12, kLength, BlurFollow::Target::area), std::nullopt, budget);

    WindowLog log;
    log.snapshots.push_back({0, {{1, NormalizedBox{0.3, 0.3, 0.5, 0.5}}}});
    log.snapshots.push_back({kLength / 2, {{1, NormalizedBox{0.35, 0.3, 0.5, 0.5}}}});
    runCase(movie, areaOver(-1e300, 1e300, BlurFollow::Target::window), log, budget);
    return 0;
}
