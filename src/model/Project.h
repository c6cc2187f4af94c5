#pragma once

// The project record, "project.json" at the top of a package: what was captured, when, how long,
// at which size, with which audio tracks and camera. Written once when the package is made and
// never rewritten; edits live in the project style.

#include "model/AudioSource.h"
#include "platform/core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace nembor {

struct Project {
    enum class SourceKind { display, window };

    // Bounds on what a recording can be; numbers read from a file are clamped to them, so that an
    // absurd value cannot size an allocation or a loop.
    static constexpr double longestDuration = 24 * 60 * 60; // seconds
    static constexpr std::int64_t largestPixelSide = 32768;
    static constexpr double largestScale = 8;
    static constexpr std::int64_t highestFrameRate = 1000;

    QUuid id;
    QString name;
    QDateTime created;
    SourceKind sourceKind = SourceKind::display;
    QString sourceName;
    double duration = 0; // seconds of "recording.mov"
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double scale = 1; // pixels per point of the captured display
    // The audio tracks of "recording.mov" in track order; absent in older packages.
    std::optional<std::vector<AudioSource>> audioSources;
    // Where recording time 0 falls in "camera.mov"; present exactly when the package has a usable
    // camera movie.
    std::optional<double> cameraLead;
    std::optional<std::int64_t> framesPerSecond; // absent in older packages

    bool operator==(const Project&) const = default;

    // The duration as "m:ss", rounded to the whole second, minutes not wrapped into hours.
    QString durationText() const;

    // "Recording " and the date in the user's locale, medium date and short time.
    static QString defaultName(const QDateTime& created);
};

constexpr auto jsonCases(std::type_identity<Project::SourceKind>) {
    return std::array{JsonCase<Project::SourceKind>{Project::SourceKind::display, "display"},
                      JsonCase<Project::SourceKind>{Project::SourceKind::window, "window"}};
}

// Every key but "audioSources", "cameraLead" and "framesPerSecond" is required; those three are
// left out when absent and read a null as absent. Anything unreadable fails the whole record.
// Numbers outside what a recording can be are clamped: the duration to [0, longestDuration] (and
// the camera lead to as much either way), the pixel sides to [0, largestPixelSide], a scale that
// is not positive reads as 1 and one above largestScale as largestScale, and a frame rate below 1
// reads as absent and one above highestFrameRate as highestFrameRate.
QJsonValue toJson(const Project& project);
JsonResult<Project> fromJson(const QJsonValue& json, std::type_identity<Project>);

} // namespace nembor
