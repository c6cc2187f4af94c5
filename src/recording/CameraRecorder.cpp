#include "recording/CameraRecorder.h"

#include "platform/media/LiveMovieWriter.h"
#include "platform/widgets/CameraPreviewPanel.h"

#include <QFile>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(cameraRecordingLog, "nembor.recording.camera")

namespace nembor {

std::vector<CameraDevice> CameraRecorder::availableCameras() {
    return listCameras();
}

std::optional<CameraDevice> CameraRecorder::chooseCamera(const std::optional<QString>& uniqueId,
                                                         const std::vector<CameraDevice>& cameras) {
    if (uniqueId)
        for (const CameraDevice& camera : cameras)
            if (camera.uniqueId == *uniqueId) return camera;
    if (!cameras.empty()) return cameras.front();
    return std::nullopt;
}

std::optional<CameraDevice> CameraRecorder::chooseCamera(const std::optional<QString>& uniqueId) {
    return chooseCamera(uniqueId, availableCameras());
}

bool CameraRecorder::requestAccess() {
    return true;
}

std::unique_ptr<CameraRecorder> CameraRecorder::make(const std::optional<QString>& uniqueId,
                                                     const QString& moviePath) {
    auto camera = chooseCamera(uniqueId);
    if (!camera) return nullptr;
    return make(*camera, moviePath);
}

std::unique_ptr<CameraRecorder> CameraRecorder::make(const CameraDevice& camera, const QString& moviePath) {
    std::unique_ptr<CameraRecorder> recorder(new CameraRecorder());
    recorder->url_ = moviePath;
    recorder->queue_ = std::make_unique<SerialQueue>(QStringLiteral("KavrelNembor.camera"));
    CameraRecorder* self = recorder.get();
    auto capture = CameraCapture::open(camera, QSize(1920, 1080), [self](CameraFrame frame) {
        {
            std::lock_guard lock(self->previewLock_);
            if (self->previewTarget_) self->previewTarget_->showFrame(frame.image);
        }
        self->queue_->async([self, frame = std::move(frame)]() mutable { self->handle(std::move(frame)); });
    });
    if (!capture) {
        qCWarning(cameraRecordingLog) << capture.error().message;
        return nullptr;
    }
    recorder->capture_ = std::move(*capture);
    return recorder;
}

CameraRecorder::~CameraRecorder() {
    {
        std::lock_guard lock(previewLock_);
        previewTarget_ = nullptr;
    }
    // Stop first on the queue, so no queued start brings the camera back, then wait for the
    // capture thread, which hands its frames to the queue.
    queue_->sync([this] { stopped_ = true; });
    if (capture_) capture_->stop();
    queue_.reset(); // runs what is queued
    if (writer_) writer_->cancel();
}

void CameraRecorder::start() {
    queue_->async([this] {
        if (stopped_) return;
        if (auto started = capture_->start(); !started)
            qCWarning(cameraRecordingLog) << started.error().message;
    });
}

void CameraRecorder::handle(CameraFrame frame) {
    if (stopped_ || frame.image.isNull()) return;
    const std::optional<double> t = pauses_.adjusted(frame.time);
    if (!t) return;
    if (!writer_) {
        // The first usable frame fixes the movie's size.
        LiveMovieSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.codec = VideoEncoding::Codec::h264;
        settings.video.width = frame.image.width() & ~1;
        settings.video.height = frame.image.height() & ~1;
        settings.video.frameRate = 30;
        settings.video.averageBitRate = 8000000;
        // A key frame at least once a second, as the screen movie has: a seek in the editor
        // decodes the camera from the key frame before it (the encoder's own interval, 250
        // frames, made every seek decode up to eight seconds of camera beside the screen).
        settings.video.maxKeyFrameInterval = settings.video.frameRate;
        settings.video.allowFrameReordering = false;
        settings.video.speed = VideoEncoding::Speed::realtime;
        settings.fragmented = true; // a crash keeps what was recorded
        auto made = LiveMovieWriter::create(url_, settings);
        if (!made) return; // the next frame tries again
        writer_ = std::move(*made);
        firstFrame_ = t;
        firstFrameSeen_ = *t;
    }
    if (lastTime_ && *t <= *lastTime_) return;
    if (!writer_->isVideoReady()) return; // never wait: a late frame is dropped
    auto image = std::make_shared<QImage>(std::move(frame.image));
    LiveVideoFrame live{image->constBits(), image->width(), image->height(), int(image->bytesPerLine()),
                        image};
    if (writer_->appendVideo(std::move(live), *t - *firstFrame_)) lastTime_ = t;
}

void CameraRecorder::pause(double time) {
    queue_->async([this, time] {
        pauses_.pause(time);
        capture_->stop();
    });
}

void CameraRecorder::resume(double time) {
    queue_->async([this, time] {
        pauses_.resume(time);
        if (stopped_) return;
        if (auto started = capture_->start(); !started)
            qCWarning(cameraRecordingLog) << started.error().message;
    });
}

std::optional<double> CameraRecorder::stop() {
    {
        std::lock_guard lock(previewLock_);
        previewTarget_ = nullptr;
    }
    if (preview_) preview_->close();
    preview_.reset();
    return queue_->sync([this]() -> std::optional<double> {
        stopped_ = true;
        capture_->stop();
        if (!writer_) return std::nullopt;
        auto finished = writer_->finish(std::nullopt); // the movie ends with its last frame
        writer_.reset();
        if (!finished) {
            qCWarning(cameraRecordingLog) << finished.error().message;
            return std::nullopt;
        }
        return firstFrame_;
    });
}

std::optional<double> CameraRecorder::firstFrameTime() const {
    const double seen = firstFrameSeen_.load();
    if (std::isnan(seen)) return std::nullopt;
    return seen;
}

void CameraRecorder::showPreview(QScreen* screen) {
    preview_ = CameraPreviewPanel::show(screen);
    std::lock_guard lock(previewLock_);
    previewTarget_ = preview_.get();
}

} // namespace nembor
