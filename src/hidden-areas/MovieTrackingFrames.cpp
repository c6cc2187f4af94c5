#include "hidden-areas/MovieTrackingFrames.h"

#include "platform/core/Logging.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieImageGenerator.h"

#include <cmath>

namespace nembor {

namespace {

// The movie's duration (its longest track's, as the project's duration is); absent when the file
// states none.
std::optional<double> movieDuration(const QString& path) {
    const auto asset = MovieAsset::open(path);
    if (!asset || !std::isfinite(asset->duration()) || !(asset->duration() > 0)) return std::nullopt;
    return asset->duration();
}

} // namespace

MovieTrackingFrames::MovieTrackingFrames(std::unique_ptr<MovieImageGenerator> generator,
                                         std::optional<double> duration)
    : generator_(std::move(generator)), duration_(duration) {}
MovieTrackingFrames::~MovieTrackingFrames() = default;

std::unique_ptr<MovieTrackingFrames> MovieTrackingFrames::open(const QString& path) {
    // Frames at the recording's own size (up to that of a 4K screen), where its text is legible, in
    // grey: tracking and face finding look at brightness only.
    auto generator =
        MovieImageGenerator::open(path, MovieImageGeneratorSettings{QSize(3840, 3840), 0.05, true, true});
    if (!generator) {
        qCWarning(logHiddenAreas) << "no frames to track in" << path << generator.error().message;
        return nullptr;
    }
    const std::optional<double> duration = movieDuration(path);
    if (!duration) qCWarning(logHiddenAreas) << "no length stated in" << path;
    return std::unique_ptr<MovieTrackingFrames>(new MovieTrackingFrames(std::move(*generator), duration));
}

void MovieTrackingFrames::willRequest(std::span<const double> times) {
    generator_->willRequest(times);
}

std::optional<QImage> MovieTrackingFrames::frameAt(double time) {
    auto frame = generator_->imageAt(time);
    if (!frame) {
        qCDebug(logHiddenAreas) << "no frame at" << time << frame.error().message;
        return std::nullopt;
    }
    return std::move(frame->image);
}

void MovieTrackingFrames::stopWhen(std::function<bool()> shouldStop) {
    generator_->setStopCheck(std::move(shouldStop));
}

} // namespace nembor
