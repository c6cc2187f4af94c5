#pragma once

// A named point of a video, shown by players and video platforms as a chapter marker.
//
// The project style keeps chapters at source times; outputChapters places them on the output
// timeline of an edit map, from where they become a video description's chapter list and the
// samples of an MP4 export's chapter text track.
//
// Plain functions on values: any thread may call them.

#include "model/EditMap.h"
#include "platform/core/Json.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace nembor {

struct Chapter {
    // One sample of the chapter text track: the text of one chapter and when it shows, in media
    // ticks (ticksPerSecond per second). The sample has no decode time of its own.
    struct Sample {
        QByteArray data; // a 2-byte big-endian byte count, then that many bytes of UTF-8 text
        std::int64_t presentationTicks = 0;
        std::int64_t durationTicks = 0;
        QByteArray formatDescription; // the track's sample description the sample belongs to

        bool operator==(const Sample&) const = default;
    };

    // Chapters begin this long after the start at the latest before an introduction is put first.
    static constexpr double longestUntitledStart = 10;
    // Chapter texts are cut to this many user-perceived characters.
    static constexpr int longestTitle = 1000;

    QUuid id;
    double time = 0; // source seconds in the project style, output seconds after outputChapters
    QString title;

    bool operator==(const Chapter&) const = default;

    // The chapters that lie inside a kept range of the map (both ends included, times taken in
    // whole ticks as the range ends are), at their output times, sorted. The first one moves to 0, or when it
    // starts later than longestUntitledStart a new "Introduction" chapter is put before it at 0.
    static std::vector<Chapter> outputChapters(const std::vector<Chapter>& chapters, const EditMap& map);
    // One line per chapter: its time ("1:05", "1:02:05"), a space and its title.
    static QString descriptionText(const std::vector<Chapter>& outputChapters);
    // Why a video platform would not show these chapters, or nothing when it would.
    static std::optional<QString> youTubeWarning(const std::vector<Chapter>& outputChapters,
                                                 double outputDuration);

    // The timed-text sample description of the chapter track, as big-endian bytes.
    static QByteArray formatDescriptionData();
    // One sample per chapter lasting until the next chapter or the end of the video; a chapter
    // that would last no time gets none.
    static std::vector<Sample> chapterSamples(const std::vector<Chapter>& outputChapters,
                                              const QByteArray& formatDescription, double outputDuration);
};

QJsonValue toJson(const Chapter& chapter);
// "id", "time" and "title" are all required.
JsonResult<Chapter> fromJson(const QJsonValue& value, std::type_identity<Chapter>);

} // namespace nembor
