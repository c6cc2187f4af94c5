#pragma once

// The screen stream of a guide captured without a video: it feeds a RecentFrames store with the
// complete frames of one display or window, up to 15 per second, at the source's full (encodable)
// pixel size. Idle ticks send no frame, so the store keeps the last frames that showed a change.
// Every stop, asked for or not, empties the store, so a step picture never comes from before a
// pause.
//
// Threads: make, start, stop and destruction on the main thread (which runs a Qt event loop); the
// frames arrive on the stream's capture thread (GuideStreamOutput) and go straight into the
// store. A stream that stops by itself is reported once through onFailure, on the main thread.

#include "guides/RecentFrames.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/ContentFilter.h"
#include "platform/capture/ScreenStream.h"

#include <QObject>
#include <QSizeF>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>

namespace nembor {

// Receives the stream's frames and its stop report; `onStop` may be called from any thread and
// is read and written under `lock`.
struct GuideStreamOutput {
    std::shared_ptr<RecentFrames> frames;

    std::mutex lock;
    std::function<void(const CaptureError&)> onStop;

    // Keeps complete frames only (not idle, blank, suspended, started or stopped ones).
    void receive(const ScreenFrame& frame);
    void stopped(const CaptureError& error);
    void setOnStop(std::function<void(const CaptureError&)> handler);
};

class GuideFrameStream {
public:
    static constexpr int framesPerSecond = 15;
    static constexpr int queueDepth = 5;

    // A stopped stream for the filter (from NemborRecorder::contentFilter); fails when the screen
    // cannot be captured at all.
    static std::expected<std::unique_ptr<GuideFrameStream>, CaptureError> make(const ContentFilter& filter);
    ~GuideFrameStream();
    GuideFrameStream(const GuideFrameStream&) = delete;
    GuideFrameStream& operator=(const GuideFrameStream&) = delete;

    // Does nothing when running; a failure leaves the stream stopped, ready to start again.
    std::expected<void, CaptureError> start();
    // Does nothing when stopped; never reports onFailure; empties the store.
    void stop();
    bool isRunning() const { return bool(stream_); }

    const std::shared_ptr<RecentFrames>& frames() const { return frames_; }
    QSizeF pixelSize() const { return pixelSize_; }
    const ScreenStreamConfiguration& configuration() const { return configuration_; }

    // Told on the main thread when the stream stopped by itself; the store is empty by then.
    std::function<void(const CaptureError&)> onFailure;

    // What a stop report does (the report's main-thread half); public for tests.
    void handleStop(const CaptureError& error);

private:
    GuideFrameStream() = default;

    ContentFilter filter_;
    QSizeF pixelSize_;
    ScreenStreamConfiguration configuration_;
    std::shared_ptr<RecentFrames> frames_;
    std::shared_ptr<GuideStreamOutput> output_;
    std::unique_ptr<QObject> context_; // main-thread target of stop reports; gone with the stream
    std::unique_ptr<ScreenStream> stream_;
};

} // namespace nembor
