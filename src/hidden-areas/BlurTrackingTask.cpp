#include "hidden-areas/BlurTrackingTask.h"

#include "platform/core/Logging.h"
#include "platform/core/ThreadPriority.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>

namespace nembor {

namespace {

// The shortest time between two progress deliveries: a frame of a 60 Hz screen.
constexpr std::chrono::milliseconds kProgressInterval{16};

// What the worker's progress callback keeps between calls. `step` and `sent` are the worker's own;
// `latest` and `queued` are shared with the delivery on the owner's thread.
struct ProgressGate {
    int step = -1;
    std::chrono::steady_clock::time_point sent;
    std::atomic<double> latest{0};
    std::atomic<bool> queued{false};
};

using Result = std::expected<BlurRegion, BlurTracking::TrackingError>;

// The tracking of the task's area. Nothing thrown on the way (no memory for a damaged project's
// range, a library's error) leaves the worker thread, where it would end the program: it becomes a
// failure with a sentence.
Result trackOnWorker(const BlurTrackingTask::Input& input, const BlurTracking::Progress* progress,
                     std::stop_token stop) noexcept {
    try {
        std::optional<WindowLog> log = input.log;
        if (!log && input.readLog) log = input.readLog();
        return BlurTracking::trackRegion(input.region, log, input.frames, input.faces, progress,
                                         std::move(stop));
    } catch (const std::exception& e) {
        qCWarning(logHiddenAreas) << "tracking stopped by an exception:" << e.what();
    } catch (...) {
        qCWarning(logHiddenAreas) << "tracking stopped by an exception of unknown type";
    }
    return std::unexpected(BlurTracking::TrackingError{BlurTracking::Failure::unexpectedError});
}

} // namespace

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
        // Progress reaches the owner's thread at most once a frame of the screen and once per
        // per-mille, with the last step always; one delivery at a time is queued, carrying the
        // latest fraction, so a busy window is never handed a backlog.
        auto gate = std::make_shared<ProgressGate>();
        BlurTracking::Progress progress = [this, gate](double fraction) {
            const int step = int(std::floor(fraction * 1000));
            const auto now = std::chrono::steady_clock::now();
            if (step == gate->step || (fraction < 1 && now - gate->sent < kProgressInterval)) return;
            gate->step = step;
            gate->sent = now;
            gate->latest.store(fraction);
            if (gate->queued.exchange(true)) return;
            QMetaObject::invokeMethod(
                this,
                [this, gate] {
                    gate->queued.store(false);
                    Q_EMIT progressed(gate->latest.load());
                },
                Qt::QueuedConnection);
        };
        Result result = trackOnWorker(input, input.reportsProgress ? &progress : nullptr, stop);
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
