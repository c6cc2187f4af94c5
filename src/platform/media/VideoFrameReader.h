#pragma once

// Decodes the pictures of one video track as QImages (Format_ARGB32_Premultiplied, opaque).
//
// A reader keeps its file, decoder and scaler open between calls, so a run of frames read in
// order costs one decode per frame: frameAt() only seeks when the requested time lies before the
// last picture decoded or beyond the next key frame; nextFrame() simply decodes on.
//
// A reader belongs to one thread at a time; it holds no locks. Several readers on one file are
// independent. The pictures it hands out (VideoFrame, DecodedPicture) may go to any thread.

#include "platform/media/MediaError.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace nembor::image {
struct Yuv420View;
}

namespace nembor {

struct VideoFrame {
    QImage image;    // Format_ARGB32_Premultiplied, at most the reader's maximum size
    double time = 0; // presentation time of the picture in seconds
    MediaTime mediaTime() const { return MediaTime::fromSeconds(time); }
};

// A decoded picture converted into a QImage only when a thread asks for it: it keeps the decoder's
// frame (a reference to its memory, not a copy), so that the pictures of successive frames convert
// on several threads at once while the reader decodes on. The first image() converts, on the
// calling thread; later calls, from any thread, hand out that picture again. Copies share it.
class DecodedPicture {
public:
    DecodedPicture() = default; // null
    // A picture already converted.
    explicit DecodedPicture(QImage picture);

    bool isNull() const { return !shared; }
    // The picture as VideoFrameReader::frameAt gives it; a null QImage for a null picture or when
    // the conversion fails (no memory).
    QImage image() const;
    // The size image() has, known without converting.
    QSize size() const;
    // A number of this picture alone (its copies share it): never 0, never one another picture of
    // the process had.
    std::uint64_t serial() const;
    // While the picture is not yet converted and is the decoder's 8-bit 4:2:0 planes at its own
    // size, unturned, runs `use` with them (the picture does not convert meanwhile) and returns
    // true; otherwise returns false.
    bool withPlanes(const std::function<void(const image::Yuv420View&)>& use) const;
    // A picture (undefined pixels) from the memory that decoded pictures convert into, kept from
    // frame to frame; null when there is no memory.
    static QImage blankPicture(QSize size);

    struct Shared; // the frame, what to convert it to, and the converted picture

private:
    friend class VideoFrameReader;
    std::shared_ptr<Shared> shared;
};

struct VideoFrameReaderSettings {
    // The largest picture wanted; the picture is scaled down to fit, keeping its shape, and never
    // scaled up. An empty size keeps the track's own size.
    QSize maximumSize;
    // Applies the track's display matrix (rotation), as players show the picture.
    bool appliesPreferredTransform = true;
    // Which video track, by its position among the file's video tracks.
    int videoTrack = 0;
    // The decoder's threads; 0: as many as the machine has. Each thread holds pictures of its own.
    int decoderThreads = 0;
};

class VideoFrameReader {
public:
    // Opens the movie and the decoder of its video track; fails with a sentence naming the file.
    static std::expected<std::unique_ptr<VideoFrameReader>, MediaError>
    open(const QString& path, VideoFrameReaderSettings settings = {});
    ~VideoFrameReader();
    VideoFrameReader(const VideoFrameReader&) = delete;
    VideoFrameReader& operator=(const VideoFrameReader&) = delete;

    // The picture shown at `seconds`: the last frame whose time is not after it (the first frame
    // for earlier times, the last frame for times past the end). With a tolerance, a frame within
    // `tolerance` seconds of the time (before or after) is accepted as soon as decoding meets it,
    // which saves decoding from the key frame onwards.
    std::expected<VideoFrame, MediaError> frameAt(double seconds, double tolerance = 0);
    std::expected<VideoFrame, MediaError> frameAt(MediaTime time, double tolerance = 0) {
        return frameAt(time.seconds(), tolerance);
    }
    // Asked between decoded frames whether to give up: a picture that is no longer wanted stops
    // decoding at once.
    using StopCheck = std::function<bool()>;

    // The same picture as frameAt, not yet converted: image() converts it where it is used. When
    // `stop` returns true, decoding stops where it is and the picture returned (possibly null) is
    // not the one asked for: the caller throws it away. The reader stays usable and goes on from
    // there, so a later time ahead costs only the frames between.
    std::expected<DecodedPicture, MediaError> pictureAt(double seconds, const StopCheck& stop = {});

    // The frame after the last one returned (the first frame of the movie at the start); nothing
    // at the end of the track.
    std::expected<std::optional<VideoFrame>, MediaError> nextFrame();

    // The size of the pictures this reader returns.
    QSize outputSize() const;

private:
    struct State;
    explicit VideoFrameReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
