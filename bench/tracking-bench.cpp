// Tracks a hidden area that follows the picture content through a one-minute 1280 × 720 H.264
// recording (FFmpeg's moving test pattern, a key frame every 2 s), with its anchor in the middle
// so that half of the range is a backward run. Frames are read at 640 px, every 0.1 s.
// Prints the frames tracked per second for each target and the time against the range's length;
// "frames only" reads the same frames with a face finder that answers at once.
//
//   tracking-bench [seconds]     (the range, 60 by default)

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace nembor;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double length = argc > 1 ? std::atof(argv[1]) : 60.0;
    QTemporaryDir folder;
    const QString movie = folder.filePath("recording.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t",
                            QString::number(length + 0.5), "-c:v", "libx264", "-preset", "veryfast", "-g",
                            "60", "-pix_fmt", "yuv420p", movie});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return 1;
    }

    struct Case {
        const char* name;
        BlurFollow::Target target;
        bool detects = true;
    };
    for (const Case& c : {Case{"frames only", BlurFollow::Target::face, false},
                          Case{"area", BlurFollow::Target::area}, Case{"face", BlurFollow::Target::face}}) {
        BlurRegion region;
        region.id = QUuid::createUuid();
        region.start = 0;
        region.end = length;
        region.x = 0.4;
        region.y = 0.35;
        region.width = 0.2;
        region.height = 0.3;
        BlurFollow follow;
        follow.target = c.target;
        follow.anchor = BlurKeyframe{length / 2, region.x, region.y, region.width, region.height};
        region.follow = follow;

        int frames = 0;
        const BlurTracking::Progress progress = [&](double) { ++frames; };
        // The face finder runs for real; on a test pattern it finds nothing, so the anchor fails
        // at once: its speed is measured over every frame with a finder that never fails instead.
        const BlurTracking::FaceFinder faces = [&c](const QImage& frame) {
            auto found = c.detects ? BlurTracking::detectFaces(frame)
                                   : std::expected<std::vector<NormalizedBox>, BlurTracking::Failure>();
            if (!found) return found;
            return std::expected<std::vector<NormalizedBox>, BlurTracking::Failure>(
                std::vector<NormalizedBox>{{0.45, 0.4, 0.1, 0.1}});
        };
        QElapsedTimer timer;
        timer.start();
        auto tracked = BlurTracking::trackRegion(
            region, std::nullopt,
            [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(movie)); }, faces,
            &progress);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!tracked) {
            std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(tracked.error().message()));
            return 1;
        }
        std::printf(
            "%-12s %4d frames over %.0f s of recording in %.2f s: %.1f frames/s, %.2f × the range's length, "
            "%zu samples kept\n",
            c.name, frames, length, seconds, frames / seconds, seconds / length,
            tracked->follow->path.size() / 5);
    }
    return 0;
}
