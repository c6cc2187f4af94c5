#pragma once

// Where tracking gets the frames of a recording: upright pictures at requested times, at the
// recording's own size.
// MovieTrackingFrames reads them from the movie file; tests hand in their own.
//
// One tracking call uses its frames on one thread.

#include <QImage>

#include <functional>
#include <optional>
#include <span>

namespace nembor {

class TrackingFrames {
public:
    virtual ~TrackingFrames() = default;
    // The times of the next run, in the order they will be asked for.
    virtual void willRequest(std::span<const double> times) { (void)times; }
    // The picture within 0.05 s of the time; absent when none can be read there.
    virtual std::optional<QImage> frameAt(double time) = 0;
    // Asked while a picture is being read: when it answers true, frameAt gives up at once.
    virtual void stopWhen(std::function<bool()> shouldStop) { (void)shouldStop; }
    // The recording's length in seconds; absent when it is not known.
    virtual std::optional<double> duration() const { return std::nullopt; }
};

} // namespace nembor
