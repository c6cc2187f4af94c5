#include "recording/GuideStepCapture.h"

#include "guides/GuidePackage.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/WindowList.h"
#include "recording/GuideClickMonitor.h"
#include "recording/StepFlight.h"

namespace nembor {

std::expected<std::unique_ptr<GuideStepCapture>, RecorderError>
GuideStepCapture::make(const RecordingSource& source, const QString& folder, Guide guide, Options options) {
    auto filter = NemborRecorder::contentFilter(source);
    if (!filter) return std::unexpected(RecorderError{filter.error().message});
    auto stream = GuideFrameStream::make(*filter);
    if (!stream) return std::unexpected(RecorderError{stream.error().message});

    std::unique_ptr<GuideStepCapture> capture(new GuideStepCapture());
    capture->filter_ = *filter;
    capture->options_ = std::move(options);
    capture->stream_ = std::move(*stream);
    GuideStepCapture* self = capture.get();
    capture->recorder_ = std::make_unique<GuideRecorder>(folder, std::move(guide), capture->stream_->frames(),
                                                         [self] { return self->area(); });
    if (auto saved = saveGuide(capture->recorder_->guide(), folder); !saved)
        return std::unexpected(RecorderError{saved.error().message});
    if (capture->options_.animation != CaptureAnimationStyle::standard)
        capture->recorder_->onPicture = [self](const QImage& picture) {
            const auto area = self->area();
            if (!area) return;
            const auto bar = self->options_.controlBar ? self->options_.controlBar() : std::nullopt;
            StepFlight::start(self->options_.animation, picture, bar, *area);
        };
    capture->stream_->onFailure = [self](const CaptureError& error) {
        if (self->clicks_) self->clicks_->stop();
        if (self->onFailure) self->onFailure(error.message);
    };
    capture->clicks_ = std::make_unique<GuideClickMonitor>(
        [self](QPointF location, double time, Click::Button) { self->handlePress(location, time); });
    return capture;
}

GuideStepCapture::~GuideStepCapture() {
    if (clicks_) clicks_->stop();
    if (stream_) stream_->stop();
}

std::optional<QRectF> GuideStepCapture::area() const {
    if (filter_.source.kind == ScreenStreamSource::Kind::display) return QRectF(filter_.source.frame);
    if (WindowList* windows = WindowList::shared()) return windows->bounds(filter_.source.id);
    return std::nullopt;
}

std::expected<void, RecorderError> GuideStepCapture::start() {
    if (auto started = stream_->start(); !started)
        return std::unexpected(RecorderError{started.error().message});
    if (options_.stepOnClick) clicks_->start();
    return {};
}

void GuideStepCapture::pause() {
    clicks_->stop();
    stream_->stop();
}

void GuideStepCapture::addStep() {
    if (!isRecording()) {
        if (recorder_->alert) recorder_->alert();
        return;
    }
    recorder_->capture(std::nullopt, GuideStep::Origin::manual, monotonicSeconds());
}

void GuideStepCapture::handlePress(QPointF location, double time) {
    if (!isRecording() || !options_.stepOnClick) return;
    const auto frame = area();
    if (!frame || frame->isEmpty()) return;
    recorder_->handleClick((location.x() - frame->x()) / frame->width(),
                           (location.y() - frame->y()) / frame->height(), time);
}

void GuideStepCapture::finish(std::function<void()> done) {
    pause();
    recorder_->flush(std::move(done));
}

} // namespace nembor
