#pragma once

// Tracking frames read from a movie: in 8-bit grey, at the movie's own size (at most 3840 by 3840 pixels),
// upright, within 0.05 s of the requested time. A backward run decodes each group of pictures once.

#include "hidden-areas/TrackingFrames.h"

#include <QString>

#include <memory>

namespace nembor {

class MovieImageGenerator;

class MovieTrackingFrames final : public TrackingFrames {
public:
    // Absent when the movie cannot be opened or its pictures cannot be decoded here.
    static std::unique_ptr<MovieTrackingFrames> open(const QString& path);
    ~MovieTrackingFrames() override;

    void willRequest(std::span<const double> times) override;
    std::optional<QImage> frameAt(double time) override;
    void stopWhen(std::function<bool()> shouldStop) override;

private:
    explicit MovieTrackingFrames(std::unique_ptr<MovieImageGenerator> generator);
    std::unique_ptr<MovieImageGenerator> generator_;
};

} // namespace nembor
