#pragma once

// What a movie file holds: its video and audio tracks with their sizes, rates and durations.
// MovieAsset::open reads the file's header once and closes it again; the result is a plain value
// that any thread may use.

#include "platform/media/MediaError.h"

#include <QSize>
#include <QString>
#include <QTransform>

#include <expected>
#include <vector>

namespace nembor {

struct VideoTrackInfo {
    int streamIndex = -1; // the track's index among all streams of the file
    QSize size;           // coded picture size in pixels
    double frameRate = 0; // nominal frames per second (0 when the file does not say)
    double duration = 0;  // seconds
    // The track's display matrix (a rotation or flip to apply when showing the picture); identity
    // when the file has none. Maps picture coordinates to display coordinates, translation left out.
    QTransform preferredTransform;
    double rotation = 0; // the same matrix as clockwise degrees (0, 90, 180 or 270 for usual files)
    QString codecName;   // such as "h264" or "hevc"

    // The picture size after the preferred transform (width and height swapped for 90 and 270).
    QSize displaySize() const;
};

struct AudioTrackInfo {
    int streamIndex = -1;
    int channelCount = 0;
    int sampleRate = 0;
    double duration = 0; // seconds
    QString codecName;   // such as "aac"
};

class MovieAsset {
public:
    // Opens the movie, reads its tracks and checks that every video and audio track can be decoded;
    // fails with a sentence naming the file otherwise.
    static std::expected<MovieAsset, MediaError> open(const QString& path);

    const QString& path() const { return path_; }
    double duration() const { return duration_; } // seconds, the longest track
    const std::vector<VideoTrackInfo>& videoTracks() const { return videoTracks_; }
    const std::vector<AudioTrackInfo>& audioTracks() const { return audioTracks_; }

private:
    QString path_;
    double duration_ = 0;
    std::vector<VideoTrackInfo> videoTracks_;
    std::vector<AudioTrackInfo> audioTracks_;
};

} // namespace nembor
