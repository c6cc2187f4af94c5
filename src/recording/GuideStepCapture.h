#pragma once

// A guide captured without a video, as a recording session runs it: the guide frame stream of
// the chosen display or window, the step recorder filling the guide folder, a step for every
// click on the captured area (while the setting asks for it), a step for every Add Step, and the
// flight of each new picture when an animation style other than standard is chosen.
//
// Clicks arrive in the global display space and become fractions of the capture area (the
// display's bounds, or the window's frame at the moment of the click); a click while there is no
// area is skipped. Add Step while not recording (before the start, while paused) plays the alert.
//
// Main thread only (which runs a Qt event loop).

#include "guides/GuideFrameStream.h"
#include "guides/GuideRecorder.h"
#include "model/CaptureAnimationStyle.h"
#include "model/Guide.h"
#include "recording/NemborRecorder.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace nembor {

class GuideClickMonitor;

class GuideStepCapture {
public:
    struct Options {
        bool stepOnClick = true; // "Add a step on every click"
        CaptureAnimationStyle animation = CaptureAnimationStyle::standard;
        // The control bar's frame while it exists and is visible (global points).
        std::function<std::optional<QRectF>()> controlBar;
    };

    // Makes the stream and the recorder and saves the initial guide into `folder`; nothing runs
    // until start().
    static std::expected<std::unique_ptr<GuideStepCapture>, RecorderError>
    make(const RecordingSource& source, const QString& folder, Guide guide, Options options);
    ~GuideStepCapture();
    GuideStepCapture(const GuideStepCapture&) = delete;
    GuideStepCapture& operator=(const GuideStepCapture&) = delete;

    // Starts (or resumes) the stream and, with steps on clicks, the click monitor.
    std::expected<void, RecorderError> start();
    // Stops both; the frames are dropped, so no picture comes from before the pause.
    void pause();
    bool isRecording() const { return stream_->isRunning(); }

    // Add Step (the hot key or the control bar's button).
    void addStep();
    // A mouse press at a global location and host time.
    void handlePress(QPointF location, double time);

    // Stops, then calls `done` on the main thread once every step asked for is in the guide.
    void finish(std::function<void()> done);

    std::optional<QRectF> area() const;
    GuideRecorder& recorder() { return *recorder_; }
    GuideFrameStream& stream() { return *stream_; }

    // Told on the main thread when the stream stopped by itself; the capture is paused by then.
    std::function<void(const QString& message)> onFailure;

private:
    GuideStepCapture() = default;

    ContentFilter filter_;
    Options options_;
    std::unique_ptr<GuideFrameStream> stream_;
    std::unique_ptr<GuideRecorder> recorder_;
    std::unique_ptr<GuideClickMonitor> clicks_;
};

} // namespace nembor
