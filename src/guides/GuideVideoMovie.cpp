// The movie of a guide video: each slide holds still and dissolves into the next during the last
// 0.4 s before it. Only the frames where the picture changes are encoded; a player shows each
// frame until the next one's time, and the closing frame, lasting 1/30 s, ends the track exactly
// at the video's duration.

#include "guides/GuideVideoMaker.h"

#include "platform/media/MovieWriter.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace nembor::GuideVideoMaker {

namespace {

double smoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * t * (t * (6 * t - 15) + 10);
}

} // namespace

double dissolveOpacity(int k) {
    return smoothStep(double(k) / (dissolveFrames + 1));
}

std::vector<MovieFrame> movieFrames(const std::vector<Step>& steps, double duration) {
    std::vector<MovieFrame> frames;
    if (steps.empty()) return frames;
    frames.reserve(steps.size() * (dissolveFrames + 1) + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        frames.push_back(MovieFrame{steps[i].start, i, i, 0, true});
        if (i + 1 == steps.size()) break;
        const double next = steps[i + 1].start;
        for (int k = 1; k <= dissolveFrames; ++k)
            frames.push_back(MovieFrame{next - dissolveLength + double(k) / framesPerSecond, i, i + 1,
                                        dissolveOpacity(k), false});
    }
    const std::size_t last = steps.size() - 1;
    frames.push_back(MovieFrame{std::max(duration - 1.0 / framesPerSecond, steps[last].start + 0.01), last,
                                last, 0, false});
    return frames;
}

GuideResult<void> writeMovie(const std::vector<Step>& steps, const QString& file, QSize size, double duration,
                             std::stop_token stop) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.codec = VideoEncoding::Codec::h264;
    settings.video.width = size.width();
    settings.video.height = size.height();
    settings.video.frameRate = framesPerSecond;
    settings.video.averageBitRate = averageBitRate;
    // Frames leave the encoder in order, so every frame's time is its decoding time too.
    settings.video.allowFrameReordering = false;
    auto created = MovieWriter::create(file, settings);
    if (!created) return std::unexpected(GuideFailure((created.error().message)));
    MovieWriter& writer = **created;

    QImage blend;
    for (const MovieFrame& frame : movieFrames(steps, duration)) {
        if (stop.stop_requested()) {
            writer.cancel();
            //: Making a video from a guide was stopped before the movie was complete.
            return std::unexpected(GuideFailure(
                QCoreApplication::translate("nembor::GuideVideoMaker", "Making the video was cancelled.")));
        }
        const QImage* picture = &steps[frame.from].picture;
        if (frame.to != frame.from && frame.opacity > 0) {
            blend = steps[frame.from].picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&blend);
            painter.setOpacity(frame.opacity);
            painter.drawImage(QRect(QPoint(), size), steps[frame.to].picture);
            painter.end();
            picture = &blend;
        }
        const MediaTime time = MediaTime::fromSeconds(frame.time);
        auto appended =
            frame.key ? writer.appendKeyPicture(*picture, time) : writer.appendPicture(*picture, time);
        if (!appended) return std::unexpected(GuideFailure(appended.error().message));
    }
    if (auto finished = writer.finish(); !finished)
        return std::unexpected(GuideFailure(finished.error().message));
    return {};
}

} // namespace nembor::GuideVideoMaker
