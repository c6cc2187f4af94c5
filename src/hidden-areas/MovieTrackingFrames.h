#pragma once

// Tracking frames read from a movie: in 8-bit grey, at the movie's own size (at most 3840 by 3840 pixels),
// upright, within 0.05 s of the requested time. A backward run decodes each group of pictures once.
// The length is the movie's duration as the file states it (that of its longest track).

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
    std::optional<double> duration() const override { return duration_; }

private:
    MovieTrackingFrames(std::unique_ptr<MovieImageGenerator> generator, std::optional<double> duration);
    std::unique_ptr<MovieImageGenerator> generator_;
    std::optional<double> duration_;
};

} // namespace nembor
