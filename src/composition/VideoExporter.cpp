#include "composition/VideoExporter.h"

#include "composition/AudioMix.h"
#include "composition/CompositionBuilder.h"
#include "composition/NemborCompositor.h"
#include "model/Chapter.h"
#include "model/ExportDestination.h"
#include "model/PackageLayout.h"
#include "platform/media/MovieWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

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
    // Only a custom export chooses its codec; every platform destination takes H.264.
    return {outputPresetOf(style),
            style.destination == ExportDestination::custom ? style.codec : VideoCodec::h264};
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

int VideoExporter::defaultThreads() {
    return std::max(QThread::idealThreadCount() / 2, 2);
}

std::expected<void, ExportError> VideoExporter::exportMovie(const Request& request,
                                                            const Progress& progress) {
    return guarded([&] { return run(request, progress); }, exportFailed());
}

std::expected<void, ExportError> VideoExporter::run(const Request& request, const Progress& progress) {
    if (isCancelled()) return std::unexpected(ExportError::cancelled());
    // A destination that cannot take the file fails now, not after the whole render.
    if (!StagedFile::canWriteInto(request.target)) return std::unexpected(videoUnwritable());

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
    if (isCancelled()) return std::unexpected(ExportError::cancelled());

    MovieWriterSettings settings;
    settings.container = MovieContainer::mpeg4;
    settings.fastStart = true;
    settings.steadyMemory = true;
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

    // The first frames decode and render while the sound mix and the writer open. A recording that
    // cannot be opened ends the frames at once, and the export fails below as for any read error.
    const VideoEncoding encoding = settings.video;
    FramePipeline frames(*composition, renderThreads, inFlight, cancelled, [encoding](const QImage& picture) {
        return EncoderPicture::convert(picture, encoding);
    });

    std::unique_ptr<AudioMix> mix;
    if (auto opened = AudioMix::open(*composition, *plan, request.variants); !opened) {
        return std::unexpected(recordingUnreadable());
    } else if ((*opened)->hasSound()) {
        mix = std::move(*opened);
    }
    if (mix) settings.audio = AudioEncoding{AudioMix::sampleRate, AudioMix::channels, 192000};

    StagedFile staged(request.stagingFolder, QStringLiteral(".mp4"));
    auto writer = MovieWriter::create(staged.path(), settings);
    if (!writer) return std::unexpected(videoUnwritable());

    const double duration = composition->duration.seconds();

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
            failure = ExportError::cancelled();
            break;
        }
        std::optional<FramePipeline::Frame> frame = frames.next();
        if (!frame) break;
        if (!frame->picture || !(*writer)->appendPicture(frame->converted, frame->time)) {
            failure = exportFailed();
            break;
        }
        if (mix && !writeSound(std::llround((frame->time.seconds() + frameLength) * AudioMix::sampleRate))) {
            failure = exportFailed();
            break;
        }
        steps.frame(frame->time.seconds(), duration);
    }
    frames.stop();
    if (!failure && isCancelled()) failure = ExportError::cancelled();
    if (!failure && frames.readError()) failure = recordingUnreadable();
    if (!failure && mix && !writeSound(mix->frameCount())) failure = exportFailed();
    if (failure) {
        (*writer)->cancel();
        return std::unexpected(*failure);
    }
    if (!(*writer)->finish()) return std::unexpected(exportFailed());
    writer->reset();
    if (isCancelled()) return std::unexpected(ExportError::cancelled());
    if (!staged.moveInto(request.target)) return std::unexpected(videoUnwritable());
    steps.done();
    return {};
}

} // namespace nembor
