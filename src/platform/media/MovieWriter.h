#pragma once

// Writes a QuickTime or MP4 movie: one video track encoded with H.264 (libx264) or HEVC (libx265,
// tagged "hvc1" so that every player takes it), optionally one AAC audio track, and optionally a
// chapter track (a QuickTime text track, plus the "chpl" list in MP4 files).
//
// Pictures come as QImages with their media time, or converted ahead into the encoder's pixels
// (EncoderPicture, on any thread); sound comes as interleaved float samples in the writer's own
// format, continuous from time zero, and is encoded on a thread of the writer's own while the
// caller goes on (at most a second of it waits there; appendSound waits for room beyond that).
// finish() drains both encoders and writes the index; a writer dropped without finish() or
// cancel() finishes itself, so encoders are always drained on close.
//
// A writer belongs to one thread at a time: only its sound thread works beside it, and the file is
// written on the caller's thread alone.

#include "platform/media/MediaError.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct AVFrame;

namespace nembor {

enum class MovieContainer { quickTime, mpeg4 };

struct VideoEncoding {
    enum class Codec { h264, hevc };
    // How much time the encoder spends per frame: `standard` for offline movies, `fast` for long
    // offline renders, `realtime` when frames arrive live and must keep up.
    enum class Speed { standard, fast, realtime };

    Codec codec = Codec::h264;
    int width = 0;                          // pixels; even, at most 16384
    int height = 0;                         // pixels; even, at most 16384
    double frameRate = 30;                  // the expected frame rate; also the duration of the last frame
    std::optional<int> averageBitRate;      // bits per second; the encoder's default quality when absent
    std::optional<int> maxKeyFrameInterval; // frames; the encoder's default when absent
    bool allowFrameReordering = true;       // false: no B-frames, frames leave the encoder in order
    bool bt709Colour = true;                // tags primaries, transfer and matrix as ITU-R BT.709
    Speed speed = Speed::standard;
    int encoderThreads = 0; // frame threads of a file's encoder; 0: MovieWriter::encoderThreads
};

struct AudioEncoding {
    int sampleRate = 48000;
    int channelCount = 2; // 1 to 8
    int bitRate = 192000; // bits per second
};

struct MovieChapter {
    QString title;
    MediaTime start;
    MediaTime end; // a chapter whose end is not after its start is left out
};

// A picture converted into a video encoding's pixels (4:2:0 at its size, in its colours) ahead of
// MovieWriter::appendPicture, so that the pictures of successive frames convert on several threads
// at once while the writer encodes. Copies share the pixels; the writer only reads them.
class EncoderPicture {
public:
    EncoderPicture() = default; // null
    bool isNull() const { return !frame; }

    // `picture` converted for `video` (scaled to its size when it differs; alpha dropped, as
    // appendPicture(QImage) does), on the calling thread alone; any thread may call it, several at
    // once. Nothing for a null picture or when the conversion fails.
    static std::optional<EncoderPicture> convert(const QImage& picture, const VideoEncoding& video);

private:
    friend class MovieWriter;
    std::shared_ptr<const AVFrame> frame;
};

struct MovieWriterSettings {
    MovieContainer container = MovieContainer::mpeg4;
    VideoEncoding video;
    std::optional<AudioEncoding> audio;
    bool fastStart = false;             // puts the index (moov) at the front, for playing while downloading
    std::vector<MovieChapter> chapters; // in time order; written as the movie's chapter track
    // For a long movie: the encoder's memory is made resident once the encoder has made it (from
    // the 64th picture on), so that the writer's memory levels off in the first seconds rather than
    // growing all along (at 1080p, about 110 MB at once rather than 2 MiB a minute of video).
    bool steadyMemory = false;
};

class MovieWriter {
public:
    // Checks the settings, finds the encoders (failing with a clear sentence when one is missing),
    // creates the file (replacing one already there) and writes its header.
    static std::expected<std::unique_ptr<MovieWriter>, MediaError>
    create(const QString& path, const MovieWriterSettings& settings);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Encodes one picture shown from `time` on. Times must increase from picture to picture. The
    // picture is scaled to the video size when it differs; alpha is dropped (premultiplied pictures
    // are taken as lying over black).
    std::expected<void, MediaError> appendPicture(const QImage& picture, MediaTime time);
    // A picture converted ahead for this writer's video encoding. Fails as the above, and when the
    // picture was converted for another size.
    std::expected<void, MediaError> appendPicture(const EncoderPicture& picture, MediaTime time);
    // As appendPicture, encoded as a key frame (a point a player can start decoding from).
    std::expected<void, MediaError> appendKeyPicture(const QImage& picture, MediaTime time);

    // Encodes sound that follows the sound given before (from time zero): interleaved samples,
    // channelCount values per frame, in the audio encoding's rate. Returns once the samples are
    // queued for the sound thread. Fails when the movie has no audio track, the count is not a
    // whole number of frames, or encoding the sound given before failed.
    std::expected<void, MediaError> appendSound(std::span<const float> interleaved);

    // Drains the encoders and completes the file. Fails with a sentence when no picture was given
    // (the incomplete file is then removed) or when writing failed.
    std::expected<void, MediaError> finish();

    // Stops writing and removes the file.
    void cancel();

    std::int64_t picturesWritten() const;

    // The frame threads a file's encoder runs for `video`: its encoderThreads when given (at most
    // 24), else half as many again as the cores the calling thread may run on.
    static int encoderThreads(const VideoEncoding& video);

private:
    struct State;
    explicit MovieWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
