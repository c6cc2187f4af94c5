#pragma once

// The one piece of background music of a project, stored as the style's "music".
// Pure functions: any thread may call them.

#include "model/ClosedRange.h"
#include "platform/core/Json.h"

#include <QString>

#include <span>
#include <vector>

namespace nembor {

struct EditMap;

struct BackgroundMusic {
    QString file;       // name of the audio file inside the project package
    QString title;      // the name shown to the user
    double volume = 1;  // linear gain
    bool ducks = false; // lower the music while someone speaks

    bool operator==(const BackgroundMusic&) const = default;

    // One point of a volume envelope: output seconds and linear volume.
    struct VolumePoint {
        double time = 0;
        double volume = 0;
        bool operator==(const VolumePoint&) const = default;
    };

    // The speech ranges (source seconds) as heard on the output timeline: each clipped to every
    // kept range and mapped to output time, ordered by kept range, then by speech range. Ranges
    // played more than 2.001 times as fast are silent and give nothing.
    static std::vector<ClosedRange> heardRanges(std::span<const ClosedRange> speech, const EditMap& edits);

    // The volume points of music playing over `length` output seconds at `volume`: a 1.5 s
    // fade-in, a 2.5 s fade-out, and a dip to 30 % around every heard range (output seconds).
    // Between points the volume ramps linearly; empty when length <= 0.
    static std::vector<VolumePoint> envelope(std::span<const ClosedRange> heard, double length,
                                             double volume);
};

inline QJsonValue toJson(const BackgroundMusic& m) {
    return JsonObjectWriter()
        .set("file", m.file)
        .set("title", m.title)
        .set("volume", m.volume)
        .set("ducks", m.ducks);
}

// All four keys are required.
inline JsonResult<BackgroundMusic> fromJson(const QJsonValue& v, std::type_identity<BackgroundMusic>) {
    JsonObjectReader r(v);
    BackgroundMusic m;
    m.file = r.required<QString>("file");
    m.title = r.required<QString>("title");
    m.volume = r.required<double>("volume");
    m.ducks = r.required<bool>("ducks");
    return r.result(std::move(m));
}

} // namespace nembor
