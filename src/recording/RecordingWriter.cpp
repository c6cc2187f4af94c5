#include "recording/RecordingWriter.h"

#include "platform/capture/ContentFilter.h"

#include "platform/media/LiveMovieWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace nembor {

namespace {
QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Recording", text, comment);
}
} // namespace

QString RecordingWriter::WriterError::description() const {
    if (kind == Kind::nothingRecorded)
        return tr("Nothing was recorded.", "A recording stopped before its first picture");
    return message;
}

QSizeF RecordingWriter::encodableSize(double width, double height) {
    return nembor::encodableSize(width, height);
}

std::int64_t RecordingWriter::videoBitRate(std::int64_t framesPerSecond, double width, double height) {
    const double rate = double(framesPerSecond);
    const double effective = rate <= 60 ? rate : 60 + (std::min(rate, 240.0) - 60) / 2;
    const double bits = width * height * effective * 0.1;
    return std::max<std::int64_t>(4000000, std::int64_t(bits));
}

// The first write error, kept until a handler takes it.
struct RecordingWriter::Failure {
    std::mutex lock;
    std::optional<QString> first;
    std::function<void(const QString&)> handler;

    void met(const QString& message) {
        const std::lock_guard guard(lock);
        if (first) return;
        first = message;
        if (handler) handler(message);
    }
};

void RecordingWriter::setOnFailure(std::function<void(const QString&)> handler) {
    const std::lock_guard guard(failure_->lock);
    failure_->handler = std::move(handler);
    if (failure_->first && failure_->handler) failure_->handler(*failure_->first);
}

std::expected<std::unique_ptr<RecordingWriter>, RecordingWriter::WriterError>
RecordingWriter::make(const QString& path, int framesPerSecond, bool /*isWindow*/,
                      const std::vector<AudioSource>& sources, double pixelWidth, double pixelHeight) {
    std::unique_ptr<RecordingWriter> writer(new RecordingWriter());
    writer->queue_ = std::make_unique<SerialQueue>(QStringLiteral("KavrelNembor.recording-writer"));
    writer->path_ = path;
    writer->framesPerSecond_ = framesPerSecond;
    QFile::remove(path);

    LiveMovieSettings settings;
    settings.container = MovieContainer::quickTime;
    // Room for a short stall of the encoder; the stream's 8 capture buffers cover these pictures,
    // the one being encoded and those on their way.
    settings.videoQueueDepth = 5;
    VideoEncoding& video = settings.video;
    video.codec = VideoEncoding::Codec::h264;
    video.width = int(pixelWidth);
    video.height = int(pixelHeight);
    video.frameRate = framesPerSecond;
    video.averageBitRate =
        int(std::min<std::int64_t>(videoBitRate(framesPerSecond, pixelWidth, pixelHeight), INT32_MAX));
    video.maxKeyFrameInterval = framesPerSecond;
    video.allowFrameReordering = false;
    video.bt709Colour = true;
    video.speed = VideoEncoding::Speed::realtime;
    // Written in fragments of about a second: a crash or a kill leaves a movie that reads up to
    // its last second or so; a finished one reads as an ordinary movie.
    settings.fragmented = true;
    writer->failure_ = std::make_shared<Failure>();
    settings.onError = [failure = writer->failure_](const MediaError& error) { failure->met(error.message); };
    std::vector<AudioSource> kept;
    for (AudioSource source : sources) {
        if (std::ranges::find(kept, source) != kept.end()) continue; // one track per source
        writer->audioTracks_[source] = settings.audioTracks.size();
        settings.audioTracks.push_back(AudioEncoding{48000, 2, 192000});
        kept.push_back(source);
    }
    auto movie = LiveMovieWriter::create(path, settings);
    if (!movie) return std::unexpected(WriterError{WriterError::Kind::failed, movie.error().message});
    writer->movie_ = std::move(*movie);
    writer->audioSources_ = kept;
    return writer;
}

RecordingWriter::~RecordingWriter() {
    // Tasks still queued run first; then a movie neither finished nor cancelled is abandoned.
    queue_.reset();
    if (movie_) movie_->cancel();
}

void RecordingWriter::appendVideo(const ScreenFrame& frame) {
    if (!movie_) return;
    const std::optional<double> t = pauses_.adjusted(frame.time);
    if (!t) return;
    if (!sessionStart_) {
        sessionStart_ = t;
        sessionStartSeen_ = *t;
    }
    if (!movie_->isVideoReady()) {
        ++framesDropped_;
        return;
    }
    LiveVideoFrame live{frame.bytes, frame.width, frame.height, frame.bytesPerLine, frame.storage};
    if (!movie_->appendVideo(std::move(live), *t - *sessionStart_)) {
        ++framesDropped_;
        return;
    }
    ++framesWritten_;
    if (!lastSourceTime_ || *lastSourceTime_ < *t) lastSourceTime_ = t;
}

std::optional<double> RecordingWriter::sessionStart() const {
    const double seen = sessionStartSeen_.load();
    if (std::isnan(seen)) return std::nullopt;
    return seen;
}

bool RecordingWriter::isVideoReady() const {
    return movie_ && movie_->isVideoReady();
}

void RecordingWriter::appendAudio(const AudioSample& sample, AudioSource source) {
    if (!movie_ || !sessionStart_) return;
    const auto track = audioTracks_.find(source);
    if (track == audioTracks_.end()) return;
    const std::optional<double> t = pauses_.adjusted(sample.time);
    if (!t || *t < *sessionStart_) return;
    if (sample.sampleRate != 48000 || sample.channelCount != 2) return; // the sources deliver 48 kHz stereo
    if (!movie_->appendAudio(track->second, sample.samples, *t - *sessionStart_)) return;
    if (!lastSourceTime_ || *lastSourceTime_ < *t) lastSourceTime_ = t;
}

void RecordingWriter::pause(double time) {
    queue_->async([this, time] { pauses_.pause(time); });
}

void RecordingWriter::resume(double time) {
    queue_->async([this, time] { pauses_.resume(time); });
}

std::future<std::expected<double, RecordingWriter::WriterError>>
RecordingWriter::finish(std::optional<double> endTime) {
    auto promise = std::make_shared<std::promise<std::expected<double, WriterError>>>();
    auto future = promise->get_future();
    queue_->async([this, endTime, promise] {
        if (!movie_) {
            promise->set_value(
                std::unexpected(WriterError{WriterError::Kind::failed, tr("The recording could not be saved.",
                                                                          "Finishing a recording failed")}));
            return;
        }
        if (!sessionStart_ || !lastSourceTime_) {
            movie_->cancel();
            movie_.reset();
            promise->set_value(std::unexpected(WriterError{WriterError::Kind::nothingRecorded, {}}));
            return;
        }
        double end = *lastSourceTime_ + 1.0 / framesPerSecond_;
        if (endTime) {
            const double stop = pauses_.adjustedEnd(*endTime);
            if (stop > end) end = std::min(stop, end + 10);
        }
        auto finished = movie_->finish(end - *sessionStart_);
        movie_.reset();
        if (!finished) {
            const QString message =
                finished.error().message.isEmpty()
                    ? tr("The recording could not be saved.", "Finishing a recording failed")
                    : finished.error().message;
            promise->set_value(std::unexpected(WriterError{WriterError::Kind::failed, message}));
            return;
        }
        promise->set_value(*sessionStart_);
    });
    return future;
}

void RecordingWriter::cancel() {
    queue_->async([this] {
        if (movie_) movie_->cancel();
        movie_.reset();
        QFile::remove(path_);
    });
}

} // namespace nembor
