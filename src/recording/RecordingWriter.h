#pragma once

// Writes the screen stream's pictures and sound into a new project's "recording.mov": one H.264
// video track and one AAC track per recorded audio source (system sound before microphone). The
// movie starts at the first complete screen frame and has every paused stretch cut out.
//
// Threads: the writer owns a serial queue ("KavrelNembor.recording-writer"). The stream delivers
// on it, so appendVideo and appendAudio must be called there; pause, resume and cancel enqueue a
// task there and return; finish enqueues its work and hands back a future. The changing fields
// (the pauses, the session start and the latest time) are used on the queue only; the sources and
// the frame rate never change and may be read from any thread.

#include "model/AudioSource.h"
#include "platform/audio/AudioSample.h"
#include "platform/capture/ScreenFrame.h"
#include "platform/core/SerialQueue.h"
#include "recording/MediaPauses.h"

#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nembor {

class LiveMovieWriter;

class RecordingWriter {
public:
    struct WriterError {
        enum class Kind { failed, nothingRecorded };
        Kind kind = Kind::failed;
        QString message; // the sentence of `failed`

        QString description() const; // "Nothing was recorded." for nothingRecorded
    };

    // Replaces any file at the path and starts writing; the session starts at the first frame.
    // Windows are recorded opaque like displays.
    static std::expected<std::unique_ptr<RecordingWriter>, WriterError>
    make(const QString& path, int framesPerSecond, bool isWindow, const std::vector<AudioSource>& sources,
         double pixelWidth, double pixelHeight);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    SerialQueue& queue() { return *queue_; }

    // On the queue: a complete screen frame. Dropped in a pause, after writing ended, or when the
    // encoder is still busy with earlier frames.
    void appendVideo(const ScreenFrame& frame);
    // On the queue: sound of one source. Sound before the first frame is never written.
    void appendAudio(const AudioSample& sample, AudioSource source);
    // On the queue: whether a frame given now would find room at the encoder.
    bool isVideoReady() const;

    void pause(double time);
    void resume(double time);
    // Completes the movie. The end is the last sample plus one frame, stretched to the stop time
    // (`endTime`, on the capture clock) by at most 10 s. Gives the capture-clock time of the
    // movie's time zero, or nothingRecorded when no frame was written (the file is then removed).
    std::future<std::expected<double, WriterError>> finish(std::optional<double> endTime);
    // Abandons the movie and deletes its file.
    void cancel();

    // Called once, on any thread, with the sentence of the first error met while writing (the disk
    // full, the file gone); at once when one was met before. It only hands the sentence on.
    void setOnFailure(std::function<void(const QString&)> handler);

    const std::vector<AudioSource>& audioSources() const { return audioSources_; }
    int framesPerSecond() const { return framesPerSecond_; }
    std::int64_t framesWritten() const { return framesWritten_.load(); }
    std::int64_t framesDropped() const { return framesDropped_.load(); }
    // Any thread: the capture-clock time of the movie's time zero, once the first frame was taken.
    std::optional<double> sessionStart() const;

    // The pixel size the encoder takes for a captured area: at most 8192 × 4320 (only ever made
    // smaller), both sides even and at least 2.
    static QSizeF encodableSize(double width, double height);
    // The average video bit rate: 0.1 bit per pixel per frame, rates above 60 counted at half
    // weight up to 240, at least 4000000.
    static std::int64_t videoBitRate(std::int64_t framesPerSecond, double width, double height);

private:
    RecordingWriter() = default;

    std::unique_ptr<SerialQueue> queue_;
    QString path_;
    std::vector<AudioSource> audioSources_;
    int framesPerSecond_ = 60;

    // Queue only.
    std::unique_ptr<LiveMovieWriter> movie_;
    std::map<AudioSource, std::size_t> audioTracks_;
    std::optional<double> sessionStart_;
    std::optional<double> lastSourceTime_;
    MediaPauses pauses_;

    struct Failure;
    std::shared_ptr<Failure> failure_;

    std::atomic<std::int64_t> framesWritten_{0};
    std::atomic<std::int64_t> framesDropped_{0};
    std::atomic<double> sessionStartSeen_{std::numeric_limits<double>::quiet_NaN()};
};

} // namespace nembor
