#pragma once

// Pictures of a movie at requested times, small and upright, for work that looks at many frames
// of a recording in a row (tracking a hidden area).
//
// Requests in ascending time decode straight on. Requests in descending time are served group of
// pictures by group of pictures: the first request that lies before what was decoded seeks to the
// key frame before it, decodes that group forward once and keeps the pictures of every announced
// time in it (announce them with willRequest), so the following requests of the same group cost
// nothing. Nothing ever seeks once per frame.
//
// A generator belongs to one thread at a time; it holds no locks.

#include "platform/media/MediaError.h"
#include "platform/media/VideoFrameReader.h"

#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <span>

namespace nembor {

struct MovieImageGeneratorSettings {
    // The largest picture; larger pictures are scaled down to fit, keeping their shape.
    QSize maximumSize{640, 640};
    // A picture may come from up to this many seconds before or after the requested time.
    double tolerance = 0.05;
    // Turns the picture upright with the track's display matrix.
    bool appliesPreferredTransform = true;
    // Pictures in 8-bit grey (QImage::Format_Grayscale8, full range) instead of colour: what
    // looks at brightness only gets them at a fraction of the cost.
    bool grey = false;
};

class MovieImageGenerator {
public:
    // Opens the movie's first video track and its decoder; fails with a sentence naming the file.
    static std::expected<std::unique_ptr<MovieImageGenerator>, MediaError>
    open(const QString& path, MovieImageGeneratorSettings settings = {});
    ~MovieImageGenerator();
    MovieImageGenerator(const MovieImageGenerator&) = delete;
    MovieImageGenerator& operator=(const MovieImageGenerator&) = delete;

    // Announces the times that will be requested next, in the order they will be asked for. A
    // descending run keeps the pictures of these times while it decodes a group of pictures.
    void willRequest(std::span<const double> times);

    // The picture shown at the time (the last frame whose time is not after it, or the first
    // frame when the time lies before it), when it lies within the tolerance of the time. Fails
    // when no such picture can be decoded: the time lies past the end, or the file is damaged.
    std::expected<VideoFrame, MediaError> imageAt(double seconds);

    // How many times decoding had to jump to a key frame (for tests and benchmarks).
    int seekCount() const;

    // Asked between decoded frames while imageAt decodes: when it answers true, imageAt stops and
    // fails at once (the answer is no longer wanted); the next request decodes on or seeks as
    // usual. Called on the generator's thread; empty: never stops.
    void setStopCheck(std::function<bool()> shouldStop);

private:
    struct State;
    explicit MovieImageGenerator(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
