#pragma once

// Records one display or one window, the computer's sound and the microphone into the writer
// (RecordingWriter), and in video-with-guide sessions keeps the newest two screen frames for
// step pictures.
//
// Threads: a recorder belongs to the main thread (every operation runs there, and it is destroyed
// there). Samples travel from the capture threads onto the writer's queue, where they are routed.
// A stream that stops by itself is reported once, on the main thread, through onFailure; the stop
// report is read and written under the output's lock, so a stop asked for is never reported.

#include "guides/RecentFrames.h"
#include "platform/capture/ContentFilter.h"
#include "platform/capture/ScreenContent.h"
#include "platform/capture/ScreenStream.h"
#include "recording/RecordingWriter.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <variant>

namespace nembor {

class AudioCapture;

using RecordingSource = std::variant<ScreenDisplay, ScreenWindow>;

struct RecorderError {
    QString message;
};

class NemborRecorder {
public:
    // Makes the writer at `moviePath` and starts capturing; a start that fails deletes the movie.
    static std::expected<std::unique_ptr<NemborRecorder>, RecorderError>
    make(const RecordingSource& source, bool microphone, bool systemAudio, int framesPerSecond,
         const QString& moviePath, bool keepsFrames);
    ~NemborRecorder();
    NemborRecorder(const NemborRecorder&) = delete;
    NemborRecorder& operator=(const NemborRecorder&) = delete;

    // Starts a new stream with the recorder's settings (at make, and at every resume after the
    // writer's resume).
    std::expected<void, RecorderError> start();
    // Notes the pause in the writer, then stops the stream.
    void pause(double time);
    // Stops and completes the movie; gives the capture-clock time of the movie's time zero.
    std::expected<double, RecorderError> stop();
    // Stops and deletes the movie.
    void cancel();

    // The computer's sound captured before `until` (capture clock) is written as silence: our own
    // sounds play through the same output the system sound is taken from, and stay out of it so.
    void quietSystemSound(double until);

    static std::expected<ContentFilter, CaptureError> contentFilter(const RecordingSource& source);
    static bool isCompleteFrame(const ScreenFrame& frame);
    // There is no microphone permission to ask for here: a microphone is used when the sound
    // server has a source.
    static bool requestMicrophoneAccess();

    RecordingWriter& writer() { return *writer_; }
    QSizeF pixelSize() const { return pixelSize_; }
    double scale() const { return scale_; }
    const std::shared_ptr<RecentFrames>& frames() const { return frames_; }
    bool capturesMicrophone() const { return capturesMicrophone_; }
    bool isRunning() const { return bool(stream_); }
    ScreenStreamStatistics streamStatistics() const;

    // Called on the main thread when the stream stops by itself.
    std::function<void(const QString& message)> onFailure;
    // Called on the main thread, once, when the movie cannot be written on (the disk full, the
    // file gone) while the stream runs; the stream has stopped by then, and stop() finishes what
    // was written.
    std::function<void(const QString& message)> onWriteFailure;
    // The capture clock; tests set their own.
    std::function<double()> clock;

    struct StreamOutput;

private:
    NemborRecorder() = default;
    void stopStream();
    void streamStopped(const QString& message);
    void writeFailed(const QString& message);

    std::unique_ptr<RecordingWriter> writer_;
    QSizeF pixelSize_;
    double scale_ = 1;
    std::shared_ptr<RecentFrames> frames_;
    ContentFilter filter_;
    ScreenStreamConfiguration configuration_;
    bool systemAudio_ = false;
    bool capturesMicrophone_ = false;
    std::shared_ptr<StreamOutput> output_;
    std::unique_ptr<QObject> context_; // main-thread target of stop reports; gone with the recorder
    std::unique_ptr<ScreenStream> stream_;
    std::unique_ptr<AudioCapture> systemSound_;
    std::unique_ptr<AudioCapture> microphoneSound_;
    ScreenStreamStatistics finishedStatistics_;
};

} // namespace nembor
