#include "hidden-areas/BlurTrackingTask.h"

#include "platform/core/ThreadPriority.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cmath>

namespace nembor {

BlurTrackingTask::BlurTrackingTask(QObject* parent) : QObject(parent) {}

BlurTrackingTask::~BlurTrackingTask() {
    cancel(); // the jthread joins
}

void BlurTrackingTask::start(Input input) {
    if (running_ || worker_.joinable()) return;
    running_ = true;
    worker_ = std::jthread([this, input = std::move(input)](std::stop_token stop) {
        // The tracker and the decoder threads it starts keep to the cores the window leaves.
        lowerCurrentThreadPriority();
        // Progress reaches the owner's thread at most once per per-mille.
        auto lastSent = std::make_shared<std::atomic<int>>(-1);
        BlurTracking::Progress progress = [this, lastSent](double fraction) {
            const int step = int(std::floor(fraction * 1000));
            if (lastSent->exchange(step) == step) return;
            QMetaObject::invokeMethod(
                this, [this, fraction] { Q_EMIT progressed(fraction); }, Qt::QueuedConnection);
        };
        auto result = BlurTracking::trackRegion(input.region, input.log, input.frames, input.faces,
                                                input.reportsProgress ? &progress : nullptr, stop);
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable {
                result_ = std::move(result);
                running_ = false;
                if (worker_.joinable()) worker_.join();
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
}

void BlurTrackingTask::cancel() {
    worker_.request_stop();
}

} // namespace nembor
