#include "composition/VideoExporter.h"

#include "composition/AudioMix.h"
#include "composition/CompositionBuilder.h"
#include "composition/CompositionReader.h"
#include "composition/NemborCompositor.h"
#include "model/Chapter.h"
#include "model/ExportDestination.h"
#include "model/PackageLayout.h"
#include "platform/media/MovieWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace nembor {
namespace {

ExportError failed(const char* sentence) {
    return {ExportError::Kind::failed, QCoreApplication::translate("nembor::VideoExporter", sentence)};
}

ExportError recordingUnreadable() {
    //: An export failed because the project's recording could not be decoded.
    return failed(QT_TRANSLATE_NOOP("nembor::VideoExporter", "The recording could not be read."));
}
ExportError videoUnwritable() {
    //: An export failed because its file could not be created or put in place.
    return failed(QT_TRANSLATE_NOOP("nembor::VideoExporter", "The video could not be written."));
}
ExportError exportFailed() {
    //: An export failed while its frames were rendered or encoded.
    return failed(QT_TRANSLATE_NOOP("nembor::VideoExporter", "The video could not be exported."));
}
ExportError exportCancelled() {
    //: The user stopped an export; no file was written.
    return {ExportError::Kind::cancelled,
            QCoreApplication::translate("nembor::VideoExporter", "Export cancelled.")};
}

std::vector<MovieChapter> movieChapters(const ProjectStyle& style, const EditMap& edits) {
    const std::vector<Chapter> placed = Chapter::outputChapters(style.chapters, edits);
    std::vector<MovieChapter> chapters;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const double end = i + 1 < placed.size() ? placed[i + 1].time : edits.duration;
        chapters.push_back(
            {placed[i].title, MediaTime::fromSeconds(placed[i].time), MediaTime::fromSeconds(end)});
    }
    return chapters;
}

// Moves the finished file onto the target. A plain rename replaces the target in one step; across
// file systems the file is copied beside the target under ".partial" first and renamed from there.
bool moveIntoPlace(const QString& staged, const QString& target) {
    namespace fs = std::filesystem;
    const fs::path from = staged.toStdString();
    const fs::path to = target.toStdString();
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    if (error != std::errc::cross_device_link) return false;
    fs::path partial = to;
    partial += ".partial";
    if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error) || error) {
        fs::remove(partial, error);
        return false;
    }
    fs::rename(partial, to, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    fs::remove(from, error);
    return true;
}

// The frames between the decoding thread and the encoder: futures of the compositor in output
// order, at most `capacity` of them. Guarded by `mutex`.
class FrameQueue {
public:
    struct Item {
        MediaTime time;
        std::future<NemborCompositor::Result> frame;
    };

    explicit FrameQueue(std::size_t most) : capacity(most) {}

    // False when the queue was stopped while waiting for room.
    bool push(Item item) {
        std::unique_lock lock(mutex);
        roomLeft.wait(lock, [&] { return stopped || items.size() < capacity; });
        if (stopped) return false;
        items.push_back(std::move(item));
        ready.notify_one();
        return true;
    }
    // The next frame; nothing once the producer has closed the queue and it is empty, or when it
    // was stopped.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return stopped || closed || !items.empty(); });
        if (stopped || items.empty()) return std::nullopt;
        Item item = std::move(items.front());
        items.pop_front();
        roomLeft.notify_one();
        return item;
    }
    void close(std::optional<MediaError> error = std::nullopt) {
        std::lock_guard lock(mutex);
        closed = true;
        if (error) readError = std::move(error);
        ready.notify_all();
    }
    void stop() {
        std::lock_guard lock(mutex);
        stopped = true;
        ready.notify_all();
        roomLeft.notify_all();
    }
    std::optional<MediaError> error() {
        std::lock_guard lock(mutex);
        return readError;
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable roomLeft;
    std::deque<Item> items;
    std::size_t capacity;
    bool closed = false;
    bool stopped = false;
    std::optional<MediaError> readError;
};

// Throttles progress: values below 0.999 that rose by at least 0.005 since the last report.
class ProgressSteps {
public:
    explicit ProgressSteps(const VideoExporter::Progress& report) : callback(report) {}
    void frame(double time, double duration) {
        if (duration <= 0 || !callback) return;
        const double p = std::min(time / duration, 0.999);
        if (p - reported < 0.005) return;
        reported = p;
        callback(p);
    }
    void done() {
        if (callback) callback(1);
    }

private:
    const VideoExporter::Progress& callback;
    double reported = 0;
};

} // namespace

VideoExporter::Output VideoExporter::output(const ProjectStyle& style) {
    if (style.versionOverride)
        return {*style.versionOverride,
                style.destination == ExportDestination::custom ? style.codec : VideoCodec::h264};
    switch (style.destination) {
    case ExportDestination::youtube:
        return {OutputPreset::landscape1080, VideoCodec::h264};
    case ExportDestination::youtube4K:
        return {OutputPreset::landscape4K, VideoCodec::h264};
    case ExportDestination::shorts:
        return {OutputPreset::vertical1080, VideoCodec::h264};
    case ExportDestination::linkedIn:
    case ExportDestination::x:
        return {OutputPreset::landscape1080, VideoCodec::h264};
    case ExportDestination::custom:
        return {style.output, style.codec};
    }
    return {OutputPreset::landscape1080, VideoCodec::h264};
}

std::int64_t VideoExporter::baseBitRate(OutputPreset preset) {
    switch (preset) {
    case OutputPreset::landscape1080:
        return 16'000'000;
    case OutputPreset::landscape4K:
        return 50'000'000;
    case OutputPreset::vertical1080:
        return 16'000'000;
    case OutputPreset::square1080:
        return 12'000'000;
    }
    return 16'000'000;
}

std::int64_t VideoExporter::bitRate(OutputPreset preset, VideoCodec codec, int frameRate) {
    std::int64_t b = baseBitRate(preset);
    const std::int64_t f = frameRate;
    if (f > 60) b = b * (std::min<std::int64_t>(f, 240) + 60) / 120;
    return codec == VideoCodec::hevc ? b / 10 * 6 : b;
}

VideoExporter::VideoExporter(int threads)
    : renderThreads(threads > 0 ? threads : std::max(QThread::idealThreadCount(), 1)),
      inFlight(renderThreads + 2) {}

std::expected<void, ExportError> VideoExporter::exportMovie(const Request& request,
                                                            const Progress& progress) {
    if (isCancelled()) return std::unexpected(exportCancelled());
    // A destination that cannot take the file fails now, not after the whole render.
    const QFileInfo targetFolder(QFileInfo(request.target).absolutePath());
    if (!targetFolder.isDir() || !targetFolder.isWritable()) return std::unexpected(videoUnwritable());

    const Output chosen = output(request.style);
    const QSize size = pixelSize(chosen.preset);
    auto plan = std::make_shared<const RenderPlan>(request.project, request.log, request.style,
                                                   request.packageFolder, RenderPlan::Purpose::exportFile,
                                                   request.frameRate, nullptr, request.soundServices);
    const QString recording =
        QDir(request.packageFolder).filePath(QLatin1String(PackageLayout::recordingFile));
    auto composition = CompositionBuilder::makeComposition(recording, plan, size);
    if (!composition) {
        if (composition.error().message.isEmpty()) return std::unexpected(exportFailed());
        return std::unexpected(ExportError{ExportError::Kind::failed, composition.error().message});
    }
    if (isCancelled()) return std::unexpected(exportCancelled());
    auto reader = CompositionReader::open(*composition);
    if (!reader) return std::unexpected(recordingUnreadable());
    std::unique_ptr<AudioMix> mix;
    if (auto opened = AudioMix::open(*composition, *plan); !opened) {
        return std::unexpected(recordingUnreadable());
    } else if ((*opened)->hasSound()) {
        mix = std::move(*opened);
    }

    MovieWriterSettings settings;
    settings.container = MovieContainer::mpeg4;
    settings.fastStart = true;
    settings.video.codec =
        chosen.codec == VideoCodec::hevc ? VideoEncoding::Codec::hevc : VideoEncoding::Codec::h264;
    settings.video.width = size.width();
    settings.video.height = size.height();
    settings.video.frameRate = plan->frameRate;
    settings.video.averageBitRate = int(bitRate(chosen.preset, chosen.codec, plan->frameRate));
    settings.video.maxKeyFrameInterval = 2 * plan->frameRate;
    settings.video.bt709Colour = true;
    settings.video.speed = VideoEncoding::Speed::fast;
    settings.chapters = movieChapters(request.style, plan->edits);
    if (mix) settings.audio = AudioEncoding{AudioMix::sampleRate, AudioMix::channels, 192000};

    QDir().mkpath(request.stagingFolder);
    const QString staged =
        QDir(request.stagingFolder)
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".mp4"));
    auto writer = MovieWriter::create(staged, settings);
    if (!writer) return std::unexpected(videoUnwritable());

    const std::int64_t frames = composition->frameCount();
    const double duration = composition->duration.seconds();
    NemborCompositor compositor(renderThreads);
    FrameQueue queue{std::size_t(inFlight)};
    std::thread decoding([&] {
        for (std::int64_t i = 0; i < frames && !isCancelled(); ++i) {
            const MediaTime time = composition->frameTime(i);
            auto next = reader->request(time);
            if (!next) {
                queue.close(next.error());
                return;
            }
            if (!queue.push({time, compositor.render(std::move(*next))})) return;
        }
        queue.close();
    });

    // The sound follows the pictures: after each frame, the mix up to that frame's end.
    std::int64_t soundWritten = 0;
    auto writeSound = [&](std::int64_t upTo) {
        upTo = std::min(upTo, mix->frameCount());
        while (soundWritten < upTo) {
            const std::int64_t count = std::min<std::int64_t>(upTo - soundWritten, AudioMix::sampleRate / 10);
            auto block = mix->read(count);
            if (!block || !(*writer)->appendSound(*block)) return false;
            soundWritten += count;
        }
        return true;
    };
    const double frameLength = 1.0 / std::max(plan->frameRate, 1);

    ProgressSteps steps(progress);
    std::optional<ExportError> failure;
    while (!failure) {
        if (isCancelled()) {
            failure = exportCancelled();
            break;
        }
        std::optional<FrameQueue::Item> item = queue.pop();
        if (!item) break;
        NemborCompositor::Result picture = item->frame.get();
        if (!picture || !(*writer)->appendPicture(*picture, item->time)) {
            failure = exportFailed();
            break;
        }
        if (mix && !writeSound(std::llround((item->time.seconds() + frameLength) * AudioMix::sampleRate))) {
            failure = exportFailed();
            break;
        }
        steps.frame(item->time.seconds(), duration);
    }
    queue.stop();
    decoding.join();
    compositor.cancelAllPendingRequests();
    if (!failure && isCancelled()) failure = exportCancelled();
    if (!failure && queue.error()) failure = recordingUnreadable();
    if (!failure && mix && !writeSound(mix->frameCount())) failure = exportFailed();
    if (failure) {
        (*writer)->cancel();
        QFile::remove(staged);
        return std::unexpected(*failure);
    }
    if (!(*writer)->finish()) {
        QFile::remove(staged);
        return std::unexpected(exportFailed());
    }
    writer->reset();
    if (isCancelled()) {
        QFile::remove(staged);
        return std::unexpected(exportCancelled());
    }
    if (!moveIntoPlace(staged, request.target)) {
        QFile::remove(staged);
        return std::unexpected(videoUnwritable());
    }
    steps.done();
    return {};
}

} // namespace nembor
