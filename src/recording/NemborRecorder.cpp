#include "recording/NemborRecorder.h"

#include "platform/audio/AudioCapture.h"
#include "platform/core/MonotonicClock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

Q_LOGGING_CATEGORY(recordingLog, "nembor.recording")

namespace nembor {

namespace {
QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Recording", text, comment);
}

void add(ScreenStreamStatistics& total, const ScreenStreamStatistics& more) {
    total.framesDelivered += more.framesDelivered;
    total.framesSkipped += more.framesSkipped;
    total.ticksMissed += more.ticksMissed;
    total.buffersExhausted += more.buffersExhausted;
    total.ticksUnchanged += more.ticksUnchanged;
}

// Sets to zero the sample frames of `sample` that lie before `until`.
void silenceBefore(AudioSample& sample, double until) {
    if (sample.time >= until || sample.sampleRate <= 0) return;
    const long frames =
        std::min(sample.frameCount(), long(std::ceil((until - sample.time) * sample.sampleRate)));
    std::fill_n(sample.samples.begin(), frames * sample.channelCount, 0.0f);
}
} // namespace

// Receives the samples of every stream the recorder starts and routes them to the writer on its
// queue. `onStop` may be called from any thread; `lock` guards it.
struct NemborRecorder::StreamOutput {
    RecordingWriter* writer = nullptr;
    std::shared_ptr<RecentFrames> frames;

    std::mutex lock;
    std::function<void(const QString&)> onStop;
    // The computer's sound before this capture-clock time is written as silence.
    std::atomic<double> quietUntil{0};

    void routeAudio(AudioSample sample, AudioSource source) {
        if (source == AudioSource::system) silenceBefore(sample, quietUntil.load());
        writer->appendAudio(sample, source);
    }

    void routeVideo(const ScreenFrame& frame) {
        if (!frame.isValid() || !NemborRecorder::isCompleteFrame(frame)) return;
        writer->appendVideo(frame);
        if (frames) frames->add(frame);
    }
    void stopped(const QString& message) {
        std::lock_guard guard(lock);
        if (onStop) onStop(message);
    }
    void setOnStop(std::function<void(const QString&)> handler) {
        std::lock_guard guard(lock);
        onStop = std::move(handler);
    }
};

bool NemborRecorder::isCompleteFrame(const ScreenFrame& frame) {
    return frame.status == FrameStatus::complete;
}

bool NemborRecorder::requestMicrophoneAccess() {
    return true;
}

std::expected<ContentFilter, CaptureError> NemborRecorder::contentFilter(const RecordingSource& source) {
    auto content = readScreenContent(false);
    if (!content) return std::unexpected(content.error());
    ContentFilter filter;
    if (const auto* display = std::get_if<ScreenDisplay>(&source)) {
        for (const ScreenDisplay& d : content->displays)
            if (d.id == display->id) {
                filter.source = ScreenStreamSource{ScreenStreamSource::Kind::display, d.id, d.frame};
                filter.contentSize = QSizeF(d.frame.size());
                return filter;
            }
        return std::unexpected(CaptureError{
            tr("The display is no longer connected.", "Recording: the chosen display went away")});
    }
    const auto& window = std::get<ScreenWindow>(source);
    for (const ScreenWindow& w : content->windows)
        if (w.id == window.id && w.onScreen) {
            filter.source = ScreenStreamSource{ScreenStreamSource::Kind::window, w.id, w.frame};
            filter.contentSize = QSizeF(w.frame.size());
            return filter;
        }
    return std::unexpected(
        CaptureError{tr("The window is no longer open.", "Recording: the chosen window went away")});
}

std::expected<std::unique_ptr<NemborRecorder>, RecorderError>
NemborRecorder::make(const RecordingSource& source, bool microphone, bool systemAudio, int framesPerSecond,
                     const QString& moviePath, bool keepsFrames) {
    const bool isWindow = std::holds_alternative<ScreenWindow>(source);
    if (auto probed = probeScreenCapture(); !probed)
        return std::unexpected(RecorderError{probed.error().message});
    const bool micGranted = microphone && requestMicrophoneAccess();
    if (micGranted || systemAudio)
        if (auto probed = AudioCapture::probe(); !probed)
            return std::unexpected(RecorderError{probed.error().message});
    auto filter = contentFilter(source);
    if (!filter) return std::unexpected(RecorderError{filter.error().message});
    const double scale = filter->pointPixelScale;
    const QSizeF pixels = RecordingWriter::encodableSize(filter->contentSize.width() * scale,
                                                         filter->contentSize.height() * scale);

    std::vector<AudioSource> sources;
    if (systemAudio) sources.push_back(AudioSource::system);
    if (micGranted) sources.push_back(AudioSource::microphone);
    auto writer =
        RecordingWriter::make(moviePath, framesPerSecond, isWindow, sources, pixels.width(), pixels.height());
    if (!writer) return std::unexpected(RecorderError{writer.error().description()});

    std::unique_ptr<NemborRecorder> recorder(new NemborRecorder());
    recorder->writer_ = std::move(*writer);
    recorder->pixelSize_ = pixels;
    recorder->scale_ = scale;
    if (keepsFrames) recorder->frames_ = std::make_shared<RecentFrames>(2);
    recorder->filter_ = *filter;
    recorder->configuration_ = ScreenStreamConfiguration{int(pixels.width()), int(pixels.height()),
                                                         framesPerSecond, keepsFrames ? 10 : 8};
    recorder->systemAudio_ = systemAudio;
    recorder->capturesMicrophone_ = micGranted;
    recorder->output_ = std::make_shared<StreamOutput>();
    recorder->output_->writer = recorder->writer_.get();
    recorder->output_->frames = recorder->frames_;
    recorder->context_ = std::make_unique<QObject>();
    recorder->clock = &monotonicSeconds;
    // A write error reaches the main thread only while this recorder (its context) still exists.
    recorder->writer_->setOnFailure(
        [rec = recorder.get(),
         context = QPointer<QObject>(recorder->context_.get())](const QString& message) {
            QMetaObject::invokeMethod(
                context.data(),
                [rec, context, message] {
                    if (context) rec->writeFailed(message);
                },
                Qt::QueuedConnection);
        });
    if (auto started = recorder->start(); !started) {
        recorder->writer_->cancel();
        return std::unexpected(started.error());
    }
    return recorder;
}

NemborRecorder::~NemborRecorder() {
    stopStream();
    // The writer's queue runs what is left, then the writer abandons an unfinished movie.
    writer_.reset();
}

std::expected<void, RecorderError> NemborRecorder::start() {
    stopStream();
    std::shared_ptr<StreamOutput> output = output_;
    RecordingWriter* writer = writer_.get();
    auto stream = ScreenStream::make(
        filter_.source, configuration_,
        [output, writer](ScreenFrame frame) {
            writer->queue().async([output, frame = std::move(frame)] { output->routeVideo(frame); });
        },
        [output](const CaptureError& error) { output->stopped(error.message); });
    if (!stream) return std::unexpected(RecorderError{stream.error().message});
    auto soundCapture =
        [&](AudioDevice device,
            AudioSource source) -> std::expected<std::unique_ptr<AudioCapture>, RecorderError> {
        auto capture = AudioCapture::make(
            device,
            [output, writer, source](AudioSample sample) {
                writer->queue().async([output, source, sample = std::move(sample)]() mutable {
                    output->routeAudio(std::move(sample), source);
                });
            },
            [output](const AudioCaptureError& error) { output->stopped(error.message); });
        if (!capture) return std::unexpected(RecorderError{capture.error().message});
        return std::move(*capture);
    };
    std::unique_ptr<AudioCapture> system, mic;
    if (systemAudio_) {
        auto made = soundCapture(AudioDevice::systemOutput, AudioSource::system);
        if (!made) return std::unexpected(made.error());
        system = std::move(*made);
    }
    if (capturesMicrophone_) {
        auto made = soundCapture(AudioDevice::microphone, AudioSource::microphone);
        if (!made) return std::unexpected(made.error());
        mic = std::move(*made);
    }
    // A stop report reaches the main thread only while this recorder (its context) still exists.
    QPointer<QObject> context = context_.get();
    output_->setOnStop([this, context](const QString& message) {
        QMetaObject::invokeMethod(
            context.data(),
            [this, context, message] {
                if (context) streamStopped(message);
            },
            Qt::QueuedConnection);
    });
    // Sound first, so the first picture finds its sound already flowing.
    for (AudioCapture* capture : {system.get(), mic.get()})
        if (capture)
            if (auto started = capture->start(); !started) {
                output_->setOnStop({});
                return std::unexpected(RecorderError{started.error().message});
            }
    if (auto started = (*stream)->start(); !started) {
        output_->setOnStop({});
        return std::unexpected(RecorderError{started.error().message});
    }
    stream_ = std::move(*stream);
    systemSound_ = std::move(system);
    microphoneSound_ = std::move(mic);
    return {};
}

void NemborRecorder::quietSystemSound(double until) {
    if (output_) output_->quietUntil.store(until);
}

void NemborRecorder::stopStream() {
    if (output_) output_->setOnStop({});
    if (stream_) {
        stream_->stop();
        add(finishedStatistics_, stream_->statistics());
    }
    stream_.reset();
    systemSound_.reset();
    microphoneSound_.reset();
    if (frames_) frames_->clear();
}

ScreenStreamStatistics NemborRecorder::streamStatistics() const {
    ScreenStreamStatistics total = finishedStatistics_;
    if (stream_) add(total, stream_->statistics());
    return total;
}

void NemborRecorder::pause(double time) {
    writer_->pause(time);
    if (stream_) stopStream();
}

std::expected<double, RecorderError> NemborRecorder::stop() {
    const double end = clock();
    stopStream();
    auto finished = writer_->finish(end).get();
    if (!finished) return std::unexpected(RecorderError{finished.error().description()});
    return *finished;
}

void NemborRecorder::cancel() {
    stopStream();
    writer_->cancel();
}

void NemborRecorder::writeFailed(const QString& message) {
    if (!stream_) return; // paused, stopped or cancelled meanwhile: stop() gives the error
    qCWarning(recordingLog) << "the recording cannot be written on:" << message;
    stopStream();
    if (onWriteFailure) onWriteFailure(message);
}

void NemborRecorder::streamStopped(const QString& message) {
    if (!stream_) return; // paused, stopped or cancelled meanwhile
    qCWarning(recordingLog) << "the capture stopped by itself:" << message;
    stopStream();
    if (onFailure) onFailure(message);
}

} // namespace nembor
