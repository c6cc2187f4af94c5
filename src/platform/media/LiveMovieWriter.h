#pragma once

// Writes a movie from live sources: one H.264 or HEVC video track fed with screen pictures as they
// are captured, and any number of AAC audio tracks fed with timed blocks of sound. A captured
// picture waits in a short queue for the converting thread, which turns it into the encoder's
// colours (as the file writer does) and hands the capture buffer back; converted pictures wait,
// up to about a second of them within 256 MB, for the encoding thread. A picture that finds
// the first queue full is refused at once (the caller drops it), so memory stays bounded.
//
// Times are seconds from the movie's start. Sound that leaves a gap after the sound before it is
// joined with silence; sound that overlaps it loses the overlapping part.
//
// Threads: appendVideo, appendAudio, finish and cancel belong to one thread at a time (the
// recording writer's queue); the converting and encoding threads are internal. The muxer is guarded by one
// lock.

#include "platform/media/MediaError.h"
#include "platform/media/MovieWriter.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

// A picture in 32-bit pixels, bytes blue, green, red, unused; `storage` keeps the bytes alive
// until the encoder has read them.
struct LiveVideoFrame {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::shared_ptr<const void> storage;
};

struct LiveMovieSettings {
    MovieContainer container = MovieContainer::quickTime;
    VideoEncoding video;                    // speed `realtime` for screen recordings
    std::vector<AudioEncoding> audioTracks; // one track each, after the video track, in this order
    int videoQueueDepth = 3;                // pictures waiting for the encoder
    // Written as a fragmented movie, a fragment from each key frame on and flushed to the file
    // as it is cut, so that a file cut off at any moment (a crash, a kill) reads up to its last
    // whole fragment. The encoder then holds no picture back, and a fragment is cut within about
    // a second of its first packet whatever the sources send, so the file holds every picture and
    // sound given until a second or so before it was cut off. finish() rewrites it as an
    // ordinary movie, which reads as one written without fragments.
    bool fragmented = false;
    // Called once with the first error met while writing (the disk full, the file gone), on the
    // thread that met it and under the writer's lock: it only hands the error on. finish() gives
    // the same error.
    std::function<void(const MediaError&)> onError;
};

struct LiveMovieStatistics {
    std::int64_t videoFramesWritten = 0;
    std::int64_t videoFramesRefused = 0; // the queue was full
};

class LiveMovieWriter {
public:
    // Finds the encoders (failing with a clear sentence when one is missing), creates the file
    // (replacing one already there) and writes its header.
    static std::expected<std::unique_ptr<LiveMovieWriter>, MediaError>
    create(const QString& path, const LiveMovieSettings& settings);
    ~LiveMovieWriter(); // cancels when neither finish() nor cancel() ran
    LiveMovieWriter(const LiveMovieWriter&) = delete;
    LiveMovieWriter& operator=(const LiveMovieWriter&) = delete;

    // Whether a picture given now would be taken.
    bool isVideoReady() const;
    // Queues a picture shown from `time` on; false when refused (queue full, a time not after the
    // previous picture's, or writing has ended).
    bool appendVideo(LiveVideoFrame frame, double time);
    // Encodes interleaved float sound for one track, starting at `time`; false when refused.
    bool appendAudio(std::size_t track, std::span<const float> interleaved, double time);

    // Encodes what is queued, drains the encoders and completes the file (a fragmented one is then
    // rewritten as an ordinary movie). The last picture lasts
    // until `end` when that is later than its own time plus one frame. Fails with a sentence when
    // writing failed or no picture was written (the file is then removed).
    std::expected<void, MediaError> finish(std::optional<double> end);
    // Stops writing and removes the file.
    void cancel();

    LiveMovieStatistics statistics() const;

    struct State;

private:
    explicit LiveMovieWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Rewrites a movie written in fragments, finished or cut off part-way, as an ordinary movie at the
// same path: every packet up to the first that cannot be read is copied as it is (timing and
// tracks unchanged), a torn last fragment is left out. The file is replaced only once the new one
// is complete; fails with a sentence when no picture can be read. The last picture lasts at least
// until the other tracks end (a screen that stayed still sends no picture after it), and with
// `videoEnd` (seconds) at least until then, but never longer than the container can hold one
// picture (2^31 − 1 ticks of the track's time scale, over six hours at 90 kHz).
std::expected<void, MediaError> rewriteAsOrdinaryMovie(const QString& path, MovieContainer container,
                                                       std::optional<double> videoEnd = std::nullopt);
// The same with the end chosen from where the movie's own tracks end (the last picture's own end,
// or the other tracks' when later), in seconds.
std::expected<void, MediaError> rewriteAsOrdinaryMovie(const QString& path, MovieContainer container,
                                                       const std::function<double(double ownEnd)>& videoEnd);

} // namespace nembor
