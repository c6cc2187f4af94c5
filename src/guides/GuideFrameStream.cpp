#include "guides/GuideFrameStream.h"

#include "platform/capture/ScreenContent.h"

#include <QLoggingCategory>
#include <QPointer>

namespace nembor {

namespace {
Q_LOGGING_CATEGORY(guideStream, "nembor.guides")
} // namespace

void GuideStreamOutput::receive(const ScreenFrame& frame) {
    if (!frame.isValid() || frame.status != FrameStatus::complete) return;
    if (frames) frames->add(frame);
}

void GuideStreamOutput::stopped(const CaptureError& error) {
    std::lock_guard guard(lock);
    if (onStop) onStop(error);
}

void GuideStreamOutput::setOnStop(std::function<void(const CaptureError&)> handler) {
    std::lock_guard guard(lock);
    onStop = std::move(handler);
}

std::expected<std::unique_ptr<GuideFrameStream>, CaptureError>
GuideFrameStream::make(const ContentFilter& filter) {
    if (auto probed = probeScreenCapture(); !probed) return std::unexpected(probed.error());
    std::unique_ptr<GuideFrameStream> stream(new GuideFrameStream());
    stream->filter_ = filter;
    stream->pixelSize_ = encodableSize(filter.contentSize.width() * filter.pointPixelScale,
                                       filter.contentSize.height() * filter.pointPixelScale);
    stream->configuration_ = ScreenStreamConfiguration{
        int(stream->pixelSize_.width()), int(stream->pixelSize_.height()), framesPerSecond, queueDepth};
    stream->frames_ = std::make_shared<RecentFrames>(2);
    stream->output_ = std::make_shared<GuideStreamOutput>();
    stream->output_->frames = stream->frames_;
    stream->context_ = std::make_unique<QObject>();
    return stream;
}

GuideFrameStream::~GuideFrameStream() {
    stop();
}

std::expected<void, CaptureError> GuideFrameStream::start() {
    if (stream_) return {};
    std::shared_ptr<GuideStreamOutput> output = output_;
    auto made = ScreenStream::make(
        filter_.source, configuration_, [output](ScreenFrame frame) { output->receive(frame); },
        [output](const CaptureError& error) { output->stopped(error); });
    if (!made) return std::unexpected(made.error());
    // The report reaches the main thread only while this stream (its context) still exists.
    QPointer<QObject> context = context_.get();
    output_->setOnStop([this, context](const CaptureError& error) {
        QMetaObject::invokeMethod(
            context.data(),
            [this, context, error] {
                if (context) handleStop(error);
            },
            Qt::QueuedConnection);
    });
    if (auto started = (*made)->start(); !started) {
        output_->setOnStop({});
        return std::unexpected(started.error());
    }
    stream_ = std::move(*made);
    return {};
}

void GuideFrameStream::stop() {
    if (!stream_) return;
    std::unique_ptr<ScreenStream> stream = std::move(stream_);
    output_->setOnStop({});
    stream->stop();
    frames_->clear();
}

void GuideFrameStream::handleStop(const CaptureError& error) {
    if (!stream_) return;
    qCWarning(guideStream) << "guide stream stopped:" << error.message;
    output_->setOnStop({});
    // The capture thread has ended by now; stopping it only joins it.
    std::unique_ptr<ScreenStream> stream = std::move(stream_);
    stream->stop();
    frames_->clear();
    if (onFailure) onFailure(error);
}

} // namespace nembor
