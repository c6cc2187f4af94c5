// The project window on the sample project, under X (xvfb-run): frames presented per second while
// playing at the window's preview size with the frames that never showed, the time from a seek to
// its picture (seeks to random times, and scrubbing: the pointer dragged along the timeline strip
// and back), the time from a padding change to the new picture, one full paint of the timeline
// strip of a one-hour project with 2,000 caption cues, 300 zooms and 100 texts, and the peak memory.
//
// Also the time from opening the package to the first picture in the preview (in process, without
// the program's own start), and the seek-friendly copy of the recording the window makes in the
// background: how long it takes and its size, playback while it is made, and the seek figures with
// the copy and without it, taken in turns (a draft from the copy is the first picture of a seek;
// the exact picture follows when the seeks rest, and is timed apart). The copies go to a cache
// folder of the bench's own, so each run makes them anew.
//
// Beside every seek to a random time, the same frame of the recording is sought and decoded by plain
// libav in this process (a seek to the key frame before it, then decoding up to it, no conversion):
// the reference for the seek figures, taken in turns with them, seek by seek, and printed with the
// ratio of the exact picture's p95 to the reference's p95 over the same frames.
//
// With --busy, the measurement runs under load: for each of ROUNDS rounds (3 unless given), one run
// of the bench with 0, 2 and 4 busy processes beside it (each keeping one core busy; started before
// the run and killed after it), in turns; each run's figures are printed, then the medians of each
// load over the rounds.
//
// Usage: editor-bench [PACKAGE [--no-copy]]   (without a package, the full-size sample is built in
// a temporary folder and measured by a second run of the bench; --no-copy: no preview copy is made)
//        editor-bench --busy [ROUNDS] [PACKAGE]
//        editor-bench --strip    (the strip's paint alone, over a small sample)
//        editor-bench --copy MOVIE    (the preview copy of one movie alone: time, size, peak memory)

#include "editor-ui/EditorSession.h"
#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "editor/MediaPreviewPlayer.h"
#include "support/ChildRuns.h"
#include "model/PackageLayout.h"
#include "support/BusyProcesses.h"
#include "support/HourStrip.h"
#include "support/SampleWindow.h"
#include "platform/media/Player.h"
#include "platform/media/PreviewCopy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace nembor;
using bench::peakResidentMebibytes;
using bench::percentile;
using bench::waitUntil;

namespace {

// Processor seconds the process has used, all threads.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Milliseconds from `change` to the next picture the preview shows.
double timeToPicture(PreviewView& preview, const std::function<void()>& change) {
    const std::uint64_t before = preview.framesShown();
    QElapsedTimer timer;
    timer.start();
    change();
    waitUntil([&] { return preview.framesShown() > before; }, 5000);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The output frame at `time` (60 frames a second).
std::int64_t frameAt(MediaTime time) {
    return time.value * 60 / MediaTime::timescale;
}

// Plain libav seek-and-decode of one movie's video track, the decoder opened once with `threads`
// decoding threads (0: libav's default, as many as the processors): the picture shown at a time is
// found by seeking to the key frame at or before it and decoding until the frame that covers it.
class LibavSeeker {
public:
    explicit LibavSeeker(const QString& path, int threads = 0) {
        if (avformat_open_input(&format_, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return;
        if (avformat_find_stream_info(format_, nullptr) < 0) return;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return;
        const AVStream* stream = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codec_, stream->codecpar);
        codec_->thread_count = threads;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return;
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : AVRational{60, 1};
        frameTicks_ = av_rescale_q(1, av_inv_q(rate), stream->time_base);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        ready_ = true;
    }
    ~LibavSeeker() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }
    LibavSeeker(const LibavSeeker&) = delete;
    LibavSeeker& operator=(const LibavSeeker&) = delete;
    bool ready() const { return ready_; }
    int threads() const { return codec_ ? codec_->thread_count : 0; }

    // Milliseconds to decode the picture shown at `seconds`; -1 when it was not found.
    double seekAndDecode(double seconds) {
        QElapsedTimer timer;
        timer.start();
        const AVStream* stream = format_->streams[stream_];
        const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const std::int64_t target =
            start + av_rescale_q(std::int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
        if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return -1;
        avcodec_flush_buffers(codec_);
        bool draining = false;
        for (;;) {
            const int received = avcodec_receive_frame(codec_, frame_);
            if (received == 0) {
                const std::int64_t pts = frame_->best_effort_timestamp;
                av_frame_unref(frame_);
                if (pts != AV_NOPTS_VALUE && pts + frameTicks_ > target) break;
                continue;
            }
            if (received == AVERROR_EOF) break; // the last frame is shown for later times
            if (received != AVERROR(EAGAIN)) return -1;
            if (draining) return -1;
            const int read = av_read_frame(format_, packet_);
            if (read < 0) {
                avcodec_send_packet(codec_, nullptr);
                draining = true;
                continue;
            }
            if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    std::int64_t frameTicks_ = 1;
    bool ready_ = false;
};

// Which frame each picture the preview draws shows, and whether it is a draft: the player's picture
// is noted as the preview receives it, by the preview's number of the picture. `shown` hears of
// every picture drawn.
class PictureLog {
public:
    struct Picture {
        std::int64_t frame = -1;
        bool draft = false;
    };
    PictureLog(Player& player, PreviewView& preview, std::function<void(Picture)> shown) {
        received_ = QObject::connect(&player, &Player::frameChanged, &preview, [this, &player, &preview] {
            pictures_[preview.picturesReceived()] = {frameAt(player.currentFrameTime()),
                                                     player.currentFrameIsDraft()};
        });
        drawn_ = QObject::connect(
            &preview, &PreviewView::frameShown, &preview,
            [this, &player, &preview, shown = std::move(shown)] {
                // A picture already at the drawn size shows before its
                // frameChanged reaches the bench.
                const std::uint64_t number = preview.shownPicture();
                const auto known = pictures_.find(number);
                shown(known != pictures_.end() ? known->second
                      : number == preview.picturesReceived()
                          ? Picture{frameAt(player.currentFrameTime()), player.currentFrameIsDraft()}
                          : Picture{});
            });
    }
    ~PictureLog() {
        QObject::disconnect(received_);
        QObject::disconnect(drawn_);
    }

private:
    std::map<std::uint64_t, Picture> pictures_;
    QMetaObject::Connection received_, drawn_;
};

// A seek to a random time: milliseconds to its first picture drawn (a draft when the copy is used)
// and to its exact picture.
struct SeekTimes {
    double first = -1, exact = -1;
};

SeekTimes seekTimes(EditorModel& model, Player& player, PreviewView& preview, double to) {
    SeekTimes times;
    std::int64_t target = -1;
    QElapsedTimer timer;
    const PictureLog log(player, preview, [&](PictureLog::Picture picture) {
        if (picture.frame != target) return;
        const double at = double(timer.nsecsElapsed()) / 1e6;
        if (times.first < 0) times.first = at;
        if (!picture.draft && times.exact < 0) times.exact = at;
    });
    timer.start();
    model.seek(to);
    target = frameAt(player.currentMediaTime());
    waitUntil([&] { return times.exact >= 0; }, 5000);
    return times;
}

// Scrubbing as a person does it: the pointer pressed on the timeline strip's segments row and
// dragged across 80 % of it and back at an even pace, 4 points every 16 ms (pointer moves at
// 60 a second, 250 points a second), through real mouse events. Every move seeks; its time runs
// from the move until the preview draws the picture of that seek or of a later one (a newer seek
// that overtakes it shows the person a newer picture). The times of the forward half come first.
struct Scrub {
    std::vector<double> forward, back; // ms
    int unanswered = 0;
    double exactAfterRelease = -1; // ms from the release to the exact picture where the drag ended
};

Scrub scrub(EditorWindow& window, Player& player, PreviewView& preview) {
    ZoomStrip& strip = window.editorView()->strip();
    const int y = 15, step = 4;
    const int left = strip.width() / 10, right = strip.width() * 9 / 10;
    struct Move {
        double at;
        std::int64_t frame;
        bool forward;
        double latency = -1;
    };
    std::vector<Move> moves;
    std::size_t answered = 0;
    QElapsedTimer clock;
    clock.start();
    const auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    double releasedAt = -1, exactAt = -1;
    const PictureLog log(player, preview, [&](PictureLog::Picture picture) {
        if (releasedAt >= 0 && !picture.draft && picture.frame == moves.back().frame && exactAt < 0)
            exactAt = now();
        for (std::size_t j = moves.size(); j-- > answered;) {
            if (moves[j].frame != picture.frame) continue;
            for (std::size_t i = answered; i <= j; ++i)
                moves[i].latency = now() - moves[i].at;
            answered = j + 1;
            break;
        }
    });
    const auto moveTo = [&](int x, bool forward) {
        // Moves keep their pace: the next one is due 16 ms after the last was due.
        const double due = moves.empty() ? now() : moves.back().at + 16;
        while (now() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double at = now();
        if (moves.empty())
            QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(x, y));
        else
            QTest::mouseMove(&strip, QPoint(x, y));
        moves.push_back({at, frameAt(player.currentMediaTime()), forward});
    };
    for (int x = left; x <= right; x += step)
        moveTo(x, true);
    for (int x = right - step; x >= left; x -= step)
        moveTo(x, false);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(left, y));
    releasedAt = now();
    if (!player.currentFrameIsDraft() && frameAt(player.currentFrameTime()) == moves.back().frame)
        exactAt = releasedAt; // already on show
    waitUntil([&] { return answered == moves.size() && exactAt >= 0; }, 5000);
    Scrub result;
    result.exactAfterRelease = exactAt >= 0 ? exactAt - releasedAt : -1;
    for (const Move& move : moves) {
        if (move.latency < 0)
            ++result.unanswered;
        else
            (move.forward ? result.forward : result.back).push_back(move.latency);
    }
    return result;
}

// The first number `pattern` captures in `text`, every match; for the figures of a measured run.
std::vector<double> figures(const QString& text, const QString& pattern) {
    std::vector<double> found;
    QRegularExpressionMatchIterator matches = QRegularExpression(pattern).globalMatch(text);
    while (matches.hasNext())
        found.push_back(matches.next().captured(1).toDouble());
    return found;
}

// Rounds of runs of this bench on `package` with 0, 2 and 4 busy processes beside it; prints every
// run's output, then each load's figures over the rounds.
int measureUnderLoad(const QString& package, int rounds) {
    const std::vector<int> loads{0, 2, 4};
    struct Figures {
        std::vector<double> open, playback, exact, reference, twoThreads, ratio, ratioWithout;
    };
    std::map<int, Figures> byLoad;
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t i = 0; i < loads.size(); ++i) {
            // Every other round takes the loads the other way round, so a drift of the machine's
            // speed over the rounds weighs on each load alike.
            const int load = loads[round % 2 == 1 ? i : loads.size() - 1 - i];
            std::printf("== round %d, %d busy processes ==\n", round, load);
            std::fflush(stdout);
            QString output;
            {
                const bench::BusyProcesses busy(load);
                QProcess measured;
                measured.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                // A run ends with this bench, as its busy processes do.
                measured.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
                measured.start(QCoreApplication::applicationFilePath(), {package});
                if (!measured.waitForFinished(15 * 60 * 1000)) measured.kill();
                output = QString::fromLocal8Bit(measured.readAllStandardOutput());
            }
            std::printf("%s", qPrintable(output));
            std::fflush(stdout);
            Figures& f = byLoad[load];
            const auto add = [&output](std::vector<double>& to, const QString& pattern) {
                const std::vector<double> found = figures(output, pattern);
                to.insert(to.end(), found.begin(), found.end());
            };
            add(f.open, QStringLiteral("open to first preview picture: ([0-9.]+) ms"));
            add(f.playback, QStringLiteral("playback.*: [0-9.]+ s, ([0-9.]+) frames/s shown"));
            add(f.exact, QStringLiteral("exact picture p50 [0-9.]+ ms, p95 ([0-9.]+) ms"));
            add(f.reference, QStringLiteral("libav seek-and-decode of the same frames [^:]*: p50 [0-9.]+ ms, "
                                            "p95 ([0-9.]+) ms"));
            add(f.twoThreads,
                QStringLiteral("the same with 2 decoding threads: p50 [0-9.]+ ms, p95 ([0-9.]+) ms"));
            add(f.ratio, QStringLiteral("with the copy against libav: p95 ratio ([0-9.]+)"));
            add(f.ratioWithout, QStringLiteral("without the copy against libav: p95 ratio ([0-9.]+)"));
        }
    }
    const auto list = [](const std::vector<double>& values) {
        QStringList texts;
        for (const double value : values)
            texts << QString::number(value, 'f', 1);
        return texts.join(QStringLiteral(" "));
    };
    for (const int load : loads) {
        const Figures& f = byLoad[load];
        std::printf("-- %d busy processes, %d rounds --\n", load, rounds);
        std::printf("open to first picture: %s ms, median %.0f ms\n", qPrintable(list(f.open)),
                    percentile(f.open, 0.5));
        std::printf("playback frames/s shown, every run: %s, lowest %.1f\n", qPrintable(list(f.playback)),
                    f.playback.empty() ? 0.0 : *std::ranges::min_element(f.playback));
        std::printf("seek to exact picture p95: %s ms; libav reference p95: %s ms; with 2 threads: %s ms\n",
                    qPrintable(list(f.exact)), qPrintable(list(f.reference)), qPrintable(list(f.twoThreads)));
        std::printf("exact picture p95 against libav, median of the runs: %.2f (without the copy %.2f)\n",
                    percentile(f.ratio, 0.5), percentile(f.ratioWithout, 0.5));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bench::BenchRoot root;
    if (argc > 1 && QByteArray(argv[1]) == "--strip") {
        // The strip's paint alone, over a small sample.
        const QString small = bench::smallSamplePackage(root.folder());
        if (small.isEmpty()) return 1;
        std::printf("strip full paint (1 h, 2000 cues, 300 zooms, 100 texts): %.2f ms\n",
                    bench::hourStripPaint(small));
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--copy") {
        // The preview copy of one movie alone, made as the window makes it.
        const PreviewCopyStore store(root.folder().filePath(QStringLiteral("copies")));
        QElapsedTimer making;
        making.start();
        const double cpuBefore = cpuSeconds();
        const auto copy = store.make(QString::fromLocal8Bit(argv[2]));
        if (!copy) {
            std::fprintf(stderr, "%s\n", qPrintable(copy.error().message));
            return 1;
        }
        const double seconds = double(making.nsecsElapsed()) / 1e9;
        std::printf("preview copy: %d x %d, %.1f MiB, made in %.1f s on %.2f cores, peak memory %.0f MiB\n",
                    copy->size.width(), copy->size.height(), double(QFileInfo(copy->path).size()) / (1 << 20),
                    seconds, (cpuSeconds() - cpuBefore) / seconds, peakResidentMebibytes());
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--busy") {
        int rounds = 3;
        int next = 2;
        if (argc > next) {
            bool number = false;
            const int given = QByteArray(argv[next]).toInt(&number);
            if (number && given > 0) {
                rounds = given;
                ++next;
            }
        }
        // The package follows the options; without one the full-size sample is built.
        char* rest[] = {argv[0], argc > next ? argv[next] : nullptr};
        const QString package = bench::benchPackage(argc > next ? 2 : 1, rest, root.folder());
        if (package.isEmpty()) return 1;
        return measureUnderLoad(package, rounds);
    }
    const QString package = bench::benchPackage(argc, argv, root.folder());
    if (package.isEmpty()) return 1;
    if (argc <= 1) {
        // The sample's encoder takes far more memory than the editor: the figures come from a
        // process of their own, so that the peak memory is the editor's.
        QProcess measured;
        measured.setProcessChannelMode(QProcess::ForwardedChannels);
        measured.start(QCoreApplication::applicationFilePath(), {package});
        measured.waitForFinished(-1);
        return measured.exitStatus() == QProcess::NormalExit ? measured.exitCode() : 1;
    }

    // The preview copies go to a cache of this run's own. With --no-copy that cache is a file, so
    // no copy can be made: the window then runs as it does without one.
    const QString cache = root.folder().filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
    if (argc > 2 && QByteArray(argv[2]) == "--no-copy") {
        QFile blocked(cache);
        if (!blocked.open(QIODevice::WriteOnly)) return 1;
    }
    EditorSession::setSharedPreviewCopies(PreviewCopyStore()); // as the program does
    QElapsedTimer opening;
    opening.start();
    EditorWindow* window = bench::openBenchWindow(package);
    if (!window) return 1;
    std::printf("open to first preview picture: %.0f ms\n", double(opening.nsecsElapsed()) / 1e6);
    EditorModel& model = *window->session().model();
    PreviewView& preview = window->editorView()->preview();
    waitUntil([&] { return !model.isBuildingComposition(); }, 30000);
    auto* media = dynamic_cast<MediaPreviewPlayer*>(&model.player());
    const QSize rendered = media ? media->pictureSize() : QSize();
    std::printf("preview picture: %.0f x %.0f, rendered at %d x %d\n", preview.pictureRect().width(),
                preview.pictureRect().height(), rendered.width(), rendered.height());

    // The preview copies, made from the first picture on while the movie does not play.
    bool copiesMade = !media || !media->makingPreviewCopies();
    if (media)
        QObject::connect(media, &MediaPreviewPlayer::previewCopiesChanged, media, [&](bool finished) {
            if (finished && !copiesMade) {
                copiesMade = true;
                if (!media->previewCopies().empty())
                    std::printf("preview copies ready %.1f s after the open\n",
                                double(opening.nsecsElapsed()) / 1e9);
            }
        });

    // Playback: the whole video once.
    const auto playback = [&] {
        int applied = 0;
        const auto counting =
            QObject::connect(&model, &EditorModel::compositionApplied, &model, [&applied] { ++applied; });
        const bool copying = !copiesMade;
        const std::uint64_t shownBefore = preview.framesShown();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer playing;
        playing.start();
        model.togglePlayback();
        waitUntil([&] { return !model.isPlaying(); }, 120000);
        const double seconds = double(playing.nsecsElapsed()) / 1e9;
        const double shown = double(preview.framesShown() - shownBefore);
        const double expected = std::max(1.0, seconds * 60);
        QObject::disconnect(counting);
        const double cores = (cpuSeconds() - cpuBefore) / seconds;
        std::printf("playback%s: %.1f s, %.1f frames/s shown, %.1f %% of 60 fps frames not shown, %d new "
                    "compositions meanwhile, %.2f cores busy\n",
                    copying ? " (before the preview copies: they wait while it plays)" : "", seconds,
                    shown / seconds, std::max(0.0, 100.0 * (expected - shown) / expected), applied, cores);
    };
    playback();
    if (media) {
        waitUntil([&] { return copiesMade; }, 600000);
        for (const auto& [movie, copy] : media->previewCopies()) {
            const double megabytes = double(QFileInfo(copy.path).size()) / (1 << 20);
            const double minutes = std::max(model.file().project.duration, 0.001) / 60;
            std::printf("preview copy of %s: %d x %d, %.1f MiB (%.1f MiB a minute of recording)\n",
                        qPrintable(QFileInfo(movie).fileName()), copy.size.width(), copy.size.height(),
                        megabytes, megabytes / minutes);
        }
        if (media->previewCopies().empty()) std::printf("no preview copy was made\n");
        std::printf("peak memory so far (open, played once, copies made): %.0f MiB\n",
                    peakResidentMebibytes());
        playback(); // with the copies there
    }

    // Seeks to random times, with the copies and without them in turns.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0, model.file().project.duration);
    // Each seek is followed by plain libav's seek-and-decode of the same recording frame, and then
    // by the same with two decoding threads, as many as the window's own reader of the recording
    // has: how much of the difference is the decoder's threads.
    const QString recording = QDir(package).filePath(QString::fromLatin1(PackageLayout::recordingFile));
    LibavSeeker reference(recording), twoThreads(recording, 2);
    std::vector<double> first, exact, without, referenceWith, referenceWithout, referenceTwo;
    for (int i = 0; i < 80; ++i) {
        const bool copies = media && i % 2 == 0;
        if (media) media->setUsesPreviewCopies(copies);
        const double to = anywhere(random);
        const SeekTimes times = media ? seekTimes(model, media->player(), preview, to)
                                      : SeekTimes{timeToPicture(preview, [&] { model.seek(to); }), -1};
        const double plain = reference.ready() ? reference.seekAndDecode(to) : -1;
        if (copies) {
            first.push_back(times.first);
            exact.push_back(times.exact);
            if (plain >= 0) referenceWith.push_back(plain);
        } else {
            without.push_back(times.first);
            if (plain >= 0) referenceWithout.push_back(plain);
        }
        if (const double two = twoThreads.ready() ? twoThreads.seekAndDecode(to) : -1; two >= 0)
            referenceTwo.push_back(two);
    }
    if (!first.empty())
        std::printf("seek to picture (random times), with the copy: first picture p50 %.1f ms, p95 %.1f ms; "
                    "exact picture p50 %.1f ms, p95 %.1f ms\n",
                    percentile(first, 0.5), percentile(first, 0.95), percentile(exact, 0.5),
                    percentile(exact, 0.95));
    std::printf("seek to picture (random times), without the copy: p50 %.1f ms, p95 %.1f ms\n",
                percentile(without, 0.5), percentile(without, 0.95));
    if (!reference.ready()) {
        std::printf("libav seek-and-decode reference: the recording could not be opened\n");
    } else {
        std::vector<double> all = referenceWith;
        all.insert(all.end(), referenceWithout.begin(), referenceWithout.end());
        std::printf(
            "libav seek-and-decode of the same frames (%d decoding threads): p50 %.1f ms, p95 %.1f ms\n",
            reference.threads(), percentile(all, 0.5), percentile(all, 0.95));
        std::printf("the same with 2 decoding threads: p50 %.1f ms, p95 %.1f ms\n",
                    percentile(referenceTwo, 0.5), percentile(referenceTwo, 0.95));
        if (!exact.empty() && !referenceWith.empty())
            std::printf(
                "seek to exact picture with the copy against libav: p95 ratio %.2f (p50 ratio %.2f)\n",
                percentile(exact, 0.95) / percentile(referenceWith, 0.95),
                percentile(exact, 0.5) / percentile(referenceWith, 0.5));
        if (!referenceWithout.empty())
            std::printf("seek to picture without the copy against libav: p95 ratio %.2f (p50 ratio %.2f)\n",
                        percentile(without, 0.95) / percentile(referenceWithout, 0.95),
                        percentile(without, 0.5) / percentile(referenceWithout, 0.5));
    }

    if (media) {
        // Scrubbing, with the copies and without them in turns.
        for (int run = 0; run < 4; ++run) {
            const bool copies = run % 2 == 0;
            media->setUsesPreviewCopies(copies);
            const Scrub scrubbed = scrub(*window, media->player(), preview);
            std::vector<double> all = scrubbed.forward;
            all.insert(all.end(), scrubbed.back.begin(), scrubbed.back.end());
            std::printf(
                "scrubbing %s the copy (drag on the strip and back, %zu moves): seek to first picture "
                "p50 %.1f ms, p95 %.1f ms (forward p95 %.1f, back p95 %.1f), %d never shown; release to "
                "exact picture %.0f ms\n",
                copies ? "with" : "without", all.size() + std::size_t(scrubbed.unanswered),
                percentile(all, 0.5), percentile(all, 0.95), percentile(scrubbed.forward, 0.95),
                percentile(scrubbed.back, 0.95), scrubbed.unanswered, scrubbed.exactAfterRelease);
        }
        media->setUsesPreviewCopies(true);
    }

    // A slider-like change of the padding.
    std::vector<double> changes;
    for (int i = 0; i < 30; ++i) {
        const double padding = 0.02 + 0.005 * i;
        changes.push_back(timeToPicture(preview, [&] {
            model.changeStyle([padding](ProjectStyle& style) { style.padding = padding; });
        }));
    }
    std::printf("padding change to picture: p50 %.1f ms, p95 %.1f ms\n", percentile(changes, 0.5),
                percentile(changes, 0.95));

    // The sample open and played, before the hour-long project of the strip's paint is made.
    std::printf("peak memory (sample open and playing): %.0f MiB\n", peakResidentMebibytes());

    std::printf("strip full paint (1 h, 2000 cues, 300 zooms, 100 texts): %.2f ms\n",
                bench::hourStripPaint(package));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
