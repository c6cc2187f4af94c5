#pragma once

// One tracking of a hidden area on a worker thread, owned by the object that waits for it (the
// editor's sheet or its background re-tracking). Progress and the end arrive as signals on the
// thread that owns the task; cancel() stops the work before its next frame, and deleting the task
// cancels it and waits for the worker to stop. Anything thrown on the worker ends the task with the
// failure unexpectedError.

#include "hidden-areas/BlurTracking.h"

#include <QObject>

#include <expected>
#include <functional>
#include <optional>
#include <thread>

namespace nembor {

class BlurTrackingTask : public QObject {
    Q_OBJECT
public:
    struct Input {
        BlurRegion region;
        std::optional<WindowLog> log;      // the package's "windows.json", when readable
        BlurTracking::FramesOpener frames; // the recording's frames (MovieTrackingFrames::open)
        BlurTracking::FaceFinder faces = BlurTracking::detectFaces;
        bool reportsProgress = true;
        // Reads the log on the worker when `log` is absent (absent when unreadable).
        std::function<std::optional<WindowLog>()> readLog = nullptr;
    };

    explicit BlurTrackingTask(QObject* parent = nullptr);
    ~BlurTrackingTask() override;

    // Starts the work; a task runs once.
    void start(Input input);
    void cancel();
    bool isRunning() const { return running_; }
    // The area with its tracked path, or why there is none; set when finished() is emitted.
    const std::optional<std::expected<BlurRegion, BlurTracking::TrackingError>>& result() const {
        return result_;
    }

Q_SIGNALS:
    void progressed(double fraction);
    void finished();

private:
    std::jthread worker_;
    bool running_ = false;
    std::optional<std::expected<BlurRegion, BlurTracking::TrackingError>> result_;
};

} // namespace nembor
