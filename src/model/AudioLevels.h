#pragma once

// The loudness of one recording (or one of its audio tracks): one level per 50 ms window.
// Everything here is a pure function of the value: any thread may call it.

#include "model/ClosedRange.h"
#include "platform/core/Json.h"

#include <vector>

namespace nembor {

struct AudioLevels {
    // Seconds covered by one level: window i spans 0.05 × i to 0.05 × (i + 1).
    static constexpr double windowSeconds = 0.05;
    // The lowest level stored, in dB.
    static constexpr float floorDecibels = -90;

    // dB relative to full scale (RMS), each at least -90.
    std::vector<float> levels;

    bool operator==(const AudioLevels&) const = default;

    // The 10th percentile of the levels plus 14 dB, within -50 … -24 dB; -50 dB for no levels.
    float noiseThreshold() const;
    // The middle level of those strictly above the noise threshold; absent with fewer than 20.
    std::optional<float> speechMedian() const;
    // Stretches whose windows are above the noise threshold, each extended by tail seconds after
    // its last loud window, and joined when one starts within mergeGap of the previous one's end.
    std::vector<ClosedRange> speechRanges(double tail, double mergeGap) const;
};

inline QJsonValue toJson(const AudioLevels& l) {
    QJsonArray levels;
    for (float level : l.levels)
        levels.append(double(level));
    return JsonObjectWriter().setRaw("levels", levels);
}

// "levels" is required and must be a list of numbers.
inline JsonResult<AudioLevels> fromJson(const QJsonValue& v, std::type_identity<AudioLevels>) {
    JsonObjectReader r(v);
    const auto values = r.required<std::vector<double>>("levels");
    AudioLevels l;
    l.levels.reserve(values.size());
    for (double value : values)
        l.levels.push_back(float(value));
    return r.result(std::move(l));
}

} // namespace nembor
