// Tracks hidden areas that follow the picture content (and faces) and prints how long it takes.
//
//   tracking-bench [seconds]
//       A one-minute 1280 × 720 H.264 recording (FFmpeg's moving test pattern, a key frame every
//       2 s), with the area's anchor in the middle so that half of the range is a backward run.
//       Frames are read at 640 px, every 0.1 s. Prints the frames tracked per second for each
//       target and the time against the range's length; "frames only" reads the same frames with a
//       face finder that answers at once. The range is 60 s by default.
//   tracking-bench steps [budget]
//       The cost of one step for areas of 10 %, 20 %, 50 % and 100 % of each side of 1920 × 1080
//       frames of small text, where the text scrolls by one to three lines every step (the area's
//       content moves) and where a new screen of text comes every step (the content is gone, so
//       every step searches for it). Each case stops after `budget` seconds (30 by default).
//   tracking-bench sizes [budget] [1080|2160]
//       The cost of one step of an area of half of each side on 1920 × 1080 frames of small text and
//       on the same frames at 3840 × 2160 (every pixel doubled), where the text scrolls and where the
//       area's content is lost (a new screen every step, so every step searches for it), on one
//       core (the program pins itself to it). Each case stops after `budget` seconds (60 by default).
//       A third argument keeps to one of the sizes (to profile it).
//   tracking-bench cancel
//       How long tracking an area of 50 % and 100 % of each side of those frames takes to return
//       once asked to stop, asked 0.5, 2 and 5 s after it started.
//   tracking-bench ranges [budget] [end ...]
//       A 14.3 s recording of the same test pattern. An area that follows the picture content,
//       anchored at 5 s, is tracked from 0 s to each `end`; without ends given: to its own length,
//       200 s, a day and 1e12 s, then from -1e12 s to its length, and a window area over a
//       one-window log from -1e300 s to 1e300 s. Each case prints the time taken, the frames
//       tracked, the last sample's time and the process's peak memory so far; a case is stopped
//       after `budget` seconds (300 by default) and says so.
//   tracking-bench recordings [folder] [budget]
//       Tracks the secret of each recording in `folder` (tests/hidden-areas/fixtures by default:
//       the real recordings, their secret drawn in magenta) with a box over the secret and with an
//       area of half of each side around it, then a three-minute 1920 × 1080 recording written
//       here whose area's content (a window of text) is gone after 4 s while the screen goes on
//       scrolling. Prints each recording's length, the time taken and their ratio. Run it on one
//       core: `taskset -c 0 tracking-bench recordings`. A case stops after `budget` seconds (300
//       by default) and says so.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieImageGenerator.h"
#include "platform/media/MovieWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <random>

#include <sched.h>
#include <stop_token>
#include <thread>

using namespace nembor;

namespace {

// FFmpeg's moving test pattern, 1280 × 720 at 30 frames a second, `length` seconds of H.264 with a
// key frame every 2 s, written in `folder`; empty when FFmpeg failed.
QString patternMovie(const QTemporaryDir& folder, double length) {
    const QString movie = folder.filePath("recording.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t",
                            QString::number(length), "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                            "-pix_fmt", "yuv420p", movie});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return {};
    }
    return movie;
}

// An area in the middle of the frame, from `start` to `end`, placed at `anchor` seconds.
BlurRegion areaOver(double start, double end, double anchor, BlurFollow::Target target) {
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
    follow.anchor = BlurKeyframe{anchor, region.x, region.y, region.width, region.height};
    region.follow = follow;
    return region;
}

int patternBench(double length) {
    QTemporaryDir folder;
    const QString movie = patternMovie(folder, length + 0.5);
    if (movie.isEmpty()) return 1;

    struct Case {
        const char* name;
        BlurFollow::Target target;
        bool detects = true;
    };
    for (const Case& c : {Case{"frames only", BlurFollow::Target::face, false},
                          Case{"area", BlurFollow::Target::area}, Case{"face", BlurFollow::Target::face}}) {
        const BlurRegion region = areaOver(0, length, length / 2, c.target);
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

// --- Screens of small text --------------------------------------------------------------------------

constexpr int cellWidth = 8;   // a letter's width on a 1920 × 1080 screen, pixels
constexpr int lineHeight = 17; // a line's height

// Lines of letter-like marks in light grey on a dark ground, each letter 2–4 strokes picked at
// random, in columns of words, as a screen full of text looks at 1920 × 1080.
QImage textScreen(int width, int lines, std::uint32_t seed) {
    QImage image(width, lines * lineHeight, QImage::Format_RGB32);
    image.fill(qRgb(29, 31, 33));
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return int(random() % std::uint32_t(n)); };
    for (int line = 0; line < lines; ++line) {
        int column = 1;
        const int columns = width / cellWidth - 1;
        while (column < columns) {
            const int word = 3 + pick(14);
            for (int c = column; c < std::min(columns, column + word); ++c) {
                const int x0 = c * cellWidth + 1;
                const int y0 = line * lineHeight + 3;
                for (int stroke = 2 + pick(3); stroke > 0; --stroke) {
                    const bool across = pick(2) == 0;
                    const int x = x0 + pick(across ? 2 : 6);
                    const int y = y0 + pick(across ? 11 : 4);
                    const int w = across ? 4 + pick(2) : 1 + pick(2);
                    const int h = across ? 1 + pick(2) : 5 + pick(6);
                    for (int yy = y; yy < std::min(y + h, y0 + 12); ++yy) {
                        auto* row = reinterpret_cast<QRgb*>(image.scanLine(yy));
                        for (int xx = x; xx < std::min(x + w, x0 + cellWidth - 1); ++xx)
                            row[xx] = qRgb(161, 161, 161);
                    }
                }
            }
            column += word + 1 + pick(3);
        }
    }
    return image;
}

// 1920 × 1080 frames, every 0.1 s one step of the screen: `scrolling`, a page of 400 lines of text
// seen through the screen moves up one to three lines a step (from its start again at its end);
// otherwise every step is a new screen of text (seven of them in turn). A `scale` of 2 gives the same
// screens at 3840 × 2160, every pixel doubled, as a screen of twice the density shows them.
class TextScreens final : public TrackingFrames {
public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;

    TextScreens(bool scrolling, int steps, int scale = 1) : scrolling_(scrolling), scale_(scale) {
        if (scrolling) {
            constexpr int lines = 400;
            page_ = textScreen(width, lines, 1);
            std::mt19937 random(2);
            int line = 0;
            for (int i = 0; i <= steps; ++i) {
                offsets_.push_back(line * lineHeight);
                line = (line + 1 + int(random() % 3)) % (lines - height / lineHeight - 1);
            }
        } else {
            for (std::uint32_t i = 0; i < 7; ++i)
                screens_.push_back(
                    textScreen(width, height / lineHeight + 1, 10 + i).copy(0, 0, width, height));
        }
    }
    void willRequest(std::span<const double>) override {}
    std::optional<QImage> frameAt(double time) override {
        const int step = std::max(0, int(std::lround(time * 10)));
        QImage frame = scrolling_
                           ? page_.copy(0, offsets_[std::size_t(std::min(step, int(offsets_.size()) - 1))],
                                        width, height)
                           : screens_[std::size_t(step) % screens_.size()];
        if (scale_ == 1) return frame;
        return frame.scaled(frame.size() * scale_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

private:
    bool scrolling_;
    int scale_;
    QImage page_;
    std::vector<int> offsets_;
    std::vector<QImage> screens_;
};

BlurRegion areaOver(const NormalizedBox& box, double start, double end) {
    BlurRegion region;
    region.id = QUuid::createUuid();
    region.start = start;
    region.end = end;
    region.x = box.x;
    region.y = box.y;
    region.width = box.width;
    region.height = box.height;
    BlurFollow follow;
    follow.target = BlurFollow::Target::area;
    follow.anchor = BlurKeyframe::at(start, box);
    region.follow = follow;
    return region;
}

NormalizedBox centred(double side) {
    return {0.5 - side / 2, 0.5 - side / 2, side, side};
}

const BlurTracking::FaceFinder noFaces = [](const QImage&) { return std::vector<NormalizedBox>{}; };

// Tracks the area with the frames given, stopping it after `budget` seconds. Returns the seconds
// taken, the frames tracked and whether it was stopped.
struct Timed {
    double seconds = 0;
    int frames = 0;
    bool stopped = false;
    bool failed = false;
};
Timed trackFor(const BlurRegion& region, const BlurTracking::FramesOpener& open, double budget) {
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::duration<double>(budget), [&] { return done; }))
            stop.request_stop();
    });
    Timed out;
    const BlurTracking::Progress progress = [&](double) { ++out.frames; };
    QElapsedTimer timer;
    timer.start();
    auto tracked =
        BlurTracking::trackRegion(region, std::nullopt, open, noFaces, &progress, stop.get_token());
    out.seconds = timer.nsecsElapsed() / 1e9;
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watch.join();
    out.stopped = !tracked && tracked.error().isCancelled();
    out.failed = !tracked && !out.stopped;
    if (out.failed) std::fprintf(stderr, "tracking failed: %s\n", qPrintable(tracked.error().message()));
    return out;
}

int stepsBench(double budget) {
    constexpr int steps = 30; // 3 s of screen, a step each 0.1 s
    std::printf("One step of an area on 1920 × 1080 frames of text (17 px lines), %d steps a case, "
                "stopped after %.0f s:\n",
                steps, budget);
    for (const bool scrolling : {true, false}) {
        // What reading the frames costs alone.
        {
            TextScreens frames(scrolling, steps);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i <= steps; ++i)
                (void)frames.frameAt(i / 10.0);
            std::printf("  %-22s frames only: %6.2f ms a step\n",
                        scrolling ? "text scrolling" : "a new screen each step",
                        timer.nsecsElapsed() / 1e6 / (steps + 1));
        }
        for (const double side : {0.1, 0.2, 0.5, 1.0}) {
            const BlurRegion region = areaOver(centred(side), 0, steps / 10.0);
            const Timed t = trackFor(
                region, [&] { return std::unique_ptr<TrackingFrames>(new TextScreens(scrolling, steps)); },
                budget);
            if (t.failed) return 1;
            if (t.frames == 0)
                std::printf("  %-22s area %3.0f %% of each side: no step done in %.1f s\n",
                            scrolling ? "text scrolling" : "a new screen each step", side * 100, t.seconds);
            else
                std::printf("  %-22s area %3.0f %% of each side: %8.1f ms a step (%d steps in %.2f s%s)\n",
                            scrolling ? "text scrolling" : "a new screen each step", side * 100,
                            t.seconds * 1000 / t.frames, t.frames, t.seconds, t.stopped ? ", stopped" : "");
        }
    }
    return 0;
}

// One step of an area of half of each side on 1920 × 1080 and on 3840 × 2160 frames of the same text
// (every pixel doubled), where the text scrolls and where the content is lost (a new screen every
// step), on one processor core.
int sizesBench(double budget, int only) {
    // The whole program on the first core it may use, the tracker's own threads too.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("sched_setaffinity");
    }
    constexpr int steps = 30;
    std::printf(
        "One step of an area of half of each side, on one core, %d steps a case, stopped after %.0f s:\n",
        steps, budget);
    for (const bool scrolling : {true, false}) {
        double perStep[2] = {0, 0};
        for (const int scale : {1, 2}) {
            if (only != 0 && only != TextScreens::height * scale) continue;
            const char* what = scrolling ? "text scrolling" : "content lost";
            const int w = TextScreens::width * scale;
            const int h = TextScreens::height * scale;
            {
                TextScreens frames(scrolling, steps, scale);
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i <= steps; ++i)
                    (void)frames.frameAt(i / 10.0);
                std::printf("  %-15s %4d × %-4d frames only: %8.2f ms a step\n", what, w, h,
                            timer.nsecsElapsed() / 1e6 / (steps + 1));
            }
            const Timed t = trackFor(
                areaOver(centred(0.5), 0, steps / 10.0),
                [&] { return std::unique_ptr<TrackingFrames>(new TextScreens(scrolling, steps, scale)); },
                budget);
            if (t.failed) return 1;
            if (t.frames == 0) {
                std::printf("  %-15s %4d × %-4d no step done in %.1f s\n", what, w, h, t.seconds);
                continue;
            }
            perStep[scale - 1] = t.seconds * 1000 / t.frames;
            std::printf("  %-15s %4d × %-4d half each side: %8.1f ms a step (%d steps in %.2f s%s)\n", what,
                        w, h, perStep[scale - 1], t.frames, t.seconds, t.stopped ? ", stopped" : "");
        }
        if (perStep[0] > 0 && perStep[1] > 0)
            std::printf("  %-15s 3840 × 2160 against 1920 × 1080: %.2f ×\n",
                        scrolling ? "text scrolling" : "content lost", perStep[1] / perStep[0]);
    }
    return 0;
}

int cancelBench() {
    std::printf(
        "Stopping the tracking of a large area on 1920 × 1080 frames of text, a new screen each step:\n");
    for (const double side : {0.5, 1.0})
        for (const double after : {0.5, 2.0, 5.0}) {
            const BlurRegion region = areaOver(centred(side), 0, 60);
            std::stop_source stop;
            std::atomic<bool> returned = false;
            std::chrono::steady_clock::time_point returnedAt;
            std::thread worker([&] {
                (void)BlurTracking::trackRegion(
                    region, std::nullopt,
                    [] { return std::unique_ptr<TrackingFrames>(new TextScreens(false, 600)); }, noFaces,
                    nullptr, stop.get_token());
                returnedAt = std::chrono::steady_clock::now();
                returned = true;
            });
            std::this_thread::sleep_for(std::chrono::duration<double>(after));
            const bool early = returned;
            const auto asked = std::chrono::steady_clock::now();
            stop.request_stop();
            worker.join();
            if (early)
                std::printf("  area %3.0f %% of each side, asked after %.1f s: had already returned\n",
                            side * 100, after);
            else
                std::printf("  area %3.0f %% of each side, asked after %.1f s: returned %.3f s later\n",
                            side * 100, after, std::chrono::duration<double>(returnedAt - asked).count());
            std::fflush(stdout);
        }
    return 0;
}

// --- Recordings ---------------------------------------------------------------------------------

// The box of the clearly magenta pixels of a frame (the recordings' secret), or nothing.
std::optional<NormalizedBox> magentaBox(const QImage& frame) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(line[x]);
            const int b = qBlue(line[x]);
            if (std::abs(r - b) <= 90 && std::min(r, b) - qGreen(line[x]) >= 60) box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isNull()) return std::nullopt;
    const QRectF padded = QRectF(box).adjusted(-2, -2, 2, 2);
    return NormalizedBox{padded.x() / rgb.width(), padded.y() / rgb.height(), padded.width() / rgb.width(),
                         padded.height() / rgb.height()};
}

// Half of each side of the frame around the box's centre, within the frame.
NormalizedBox largeAround(const NormalizedBox& b) {
    const double x = std::clamp(b.x + b.width / 2 - 0.25, 0.0, 0.5);
    const double y = std::clamp(b.y + b.height / 2 - 0.25, 0.0, 0.5);
    return {x, y, 0.5, 0.5};
}

// Three minutes of a 1920 × 1080 screen at 30 fps: a window of text over a scrolling page of text
// for 4 s, then the page alone, scrolling on by one to three lines every 0.1 s.
std::optional<QString> writeLongRecording(const QString& path) {
    if (QFileInfo::exists(path)) return path;
    constexpr double length = 180;
    constexpr int steps = int(length * 10);
    TextScreens screen(true, steps + 1);
    QImage window = textScreen(640, 12, 99);
    for (int x = 0; x < window.width(); ++x)
        window.setPixel(x, 0, qRgb(90, 120, 170)),
            window.setPixel(x, window.height() - 1, qRgb(90, 120, 170));
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = TextScreens::width;
    settings.video.height = TextScreens::height;
    settings.video.frameRate = 30;
    settings.video.maxKeyFrameInterval = 60;
    settings.video.speed = VideoEncoding::Speed::fast;
    auto writer = MovieWriter::create(path + ".part", settings);
    if (!writer) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.error().message));
        return std::nullopt;
    }
    std::printf("writing %s (three minutes of 1920 × 1080)...\n", qPrintable(path));
    std::fflush(stdout);
    QImage frame;
    for (int i = 0; i < int(length * 30); ++i) {
        if (i % 3 == 0) {
            frame = *screen.frameAt(i / 30.0);
            if (i < 4 * 30) {
                QPainter painter(&frame);
                painter.drawImage(640, 420, window);
            }
        }
        if (auto written = (*writer)->appendPicture(frame, MediaTime::fromSeconds(i / 30.0)); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error().message));
            return std::nullopt;
        }
    }
    if (auto finished = (*writer)->finish(); !finished) {
        std::fprintf(stderr, "%s\n", qPrintable(finished.error().message));
        return std::nullopt;
    }
    QFile::rename(path + ".part", path);
    return path;
}

int recordingsBench(const QString& folder, double budget) {
    struct Movie {
        QString path;
        std::optional<NormalizedBox> box;
    };
    std::vector<Movie> movies;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.mov"}, QDir::Files, QDir::Name)) {
        // Read at the recording's own size: the secret's colour fades in smaller frames.
        auto frames =
            MovieImageGenerator::open(file.filePath(), MovieImageGeneratorSettings{QSize(16384, 16384)});
        std::optional<QImage> first;
        if (frames)
            if (auto picture = (*frames)->imageAt(0)) first = picture->image;
        // The terminal-and-calculator recording has no magenta: its area is the calculator's display.
        std::optional<NormalizedBox> box = first ? magentaBox(*first) : std::nullopt;
        if (!box && file.baseName() == "terminal-and-calculator")
            box = NormalizedBox{0.7285, 0.1961, 0.1560, 0.0756};
        movies.push_back({file.filePath(), box});
    }
    const QString longPath = QDir::temp().filePath("tracking-bench-three-minutes-1080.mov");
    const auto written = writeLongRecording(longPath);
    if (!written) return 1;
    // The window of text: 640 × 204 px at (640, 420).
    movies.push_back({*written, NormalizedBox{640.0 / 1920, 420.0 / 1080, 640.0 / 1920, 204.0 / 1080}});

    std::printf("Tracking each recording's area (%s), stopped after %.0f s:\n", qPrintable(folder), budget);
    double played = 0;
    double taken = 0;
    for (const Movie& movie : movies) {
        const QString name = QFileInfo(movie.path).baseName();
        if (!movie.box) {
            std::printf("  %-32s no area to track (no magenta in the first frame)\n", qPrintable(name));
            continue;
        }
        const auto asset = MovieAsset::open(movie.path);
        if (!asset) {
            std::fprintf(stderr, "%s\n", qPrintable(asset.error().message));
            return 1;
        }
        const double length = asset->duration() - 0.05;
        const QSize size = asset->videoTracks().empty() ? QSize() : asset->videoTracks().front().size;
        for (const bool large : {false, true}) {
            const NormalizedBox box = large ? largeAround(*movie.box) : *movie.box;
            const Timed t = trackFor(
                areaOver(box, 0, length),
                [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(movie.path)); },
                budget);
            if (t.failed) return 1;
            if (!large && !t.stopped) played += length, taken += t.seconds;
            if (t.stopped)
                std::printf(
                    "  %-34s %4d × %-4d %-14s %6.1f s long, stopped after %7.2f s at %d of %d frames\n",
                    qPrintable(name), size.width(), size.height(), large ? "half each side" : "the secret",
                    length, t.seconds, t.frames, int(std::floor(length * 10)) + 1);
            else
                std::printf("  %-34s %4d × %-4d %-14s %6.1f s long, tracked in %7.2f s: %5.2f × its length\n",
                            qPrintable(name), size.width(), size.height(),
                            large ? "half each side" : "the secret", length, t.seconds, t.seconds / length);
            std::fflush(stdout);
        }
    }
    std::printf("  all that ended, the secret's box: %.1f s of recordings in %.1f s (%.2f × their length)\n",
                played, taken, taken / played);
    return 0;
}

// --- Ranges of any size ------------------------------------------------------------------------------

// The process's peak resident memory in MiB (VmHWM).
double peakMebibytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

void rangeCase(const QString& movie, const BlurRegion& region, const std::optional<WindowLog>& log,
               double budget) {
    int frames = 0;
    const BlurTracking::Progress progress = [&](double) { ++frames; };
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
        return;
    }
    const auto samples = tracked->follow->samples();
    std::printf("%-6s %-24s %.2f s, %d frames, last sample at %.2f s, peak %.0f MiB\n", kind,
                qPrintable(range), seconds, frames, samples.empty() ? 0.0 : samples.back().time,
                peakMebibytes());
}

int rangesBench(double budget, std::vector<double> ends) {
    constexpr double length = 14.3;
    QTemporaryDir folder;
    const QString movie = patternMovie(folder, length);
    if (movie.isEmpty()) return 1;
    const bool allCases = ends.empty();
    if (allCases) ends = {length, 200, 86400, 1e12};
    for (const double end : ends)
        rangeCase(movie, areaOver(0, end, 5, BlurFollow::Target::area), std::nullopt, budget);
    if (!allCases) return 0;
    rangeCase(movie, areaOver(-1e12, length, 5, BlurFollow::Target::area), std::nullopt, budget);

    WindowLog log;
    log.snapshots.push_back({0, {{1, NormalizedBox{0.3, 0.3, 0.5, 0.5}}}});
    log.snapshots.push_back({length / 2, {{1, NormalizedBox{0.35, 0.3, 0.5, 0.5}}}});
    rangeCase(movie, areaOver(-1e300, 1e300, 5, BlurFollow::Target::window), log, budget);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes: some cases take minutes
    const auto number = [&](int i, double otherwise) { return argc > i ? std::atof(argv[i]) : otherwise; };
    if (argc > 1 && std::strcmp(argv[1], "steps") == 0) return stepsBench(number(2, 30));
    if (argc > 1 && std::strcmp(argv[1], "sizes") == 0) return sizesBench(number(2, 60), int(number(3, 0)));
    if (argc > 1 && std::strcmp(argv[1], "cancel") == 0) return cancelBench();
    if (argc > 1 && std::strcmp(argv[1], "ranges") == 0) {
        std::vector<double> ends;
        for (int i = 3; i < argc; ++i)
            ends.push_back(std::atof(argv[i]));
        return rangesBench(number(2, 300), std::move(ends));
    }
    if (argc > 1 && std::strcmp(argv[1], "recordings") == 0)
        return recordingsBench(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                        : QStringLiteral("tests/hidden-areas/fixtures"),
                               number(3, 300));
    return patternBench(number(1, 60.0));
}
