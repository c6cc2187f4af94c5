#pragma once

// The stored loudness of a recording ("audio-levels.json"): the levels of every audio track mixed
// together and of the microphone alone. The measuring and the analyses that read it live with the
// audio code (composition/AudioAnalyzer.h). A plain value: any thread may use it.

#include "model/AudioLevels.h"
#include "platform/core/Json.h"

#include <optional>

namespace nembor {

struct AudioAnalysis {
    // Every audio track of the recording mixed together.
    AudioLevels mixed;
    // The microphone track alone; absent when the recording has none.
    std::optional<AudioLevels> microphone;

    bool operator==(const AudioAnalysis&) const = default;
};

inline QJsonValue toJson(const AudioAnalysis& a) {
    return JsonObjectWriter().set("mixed", a.mixed).set("microphone", a.microphone);
}

// "mixed" is required, "microphone" optional; either one unreadable fails the whole record.
inline JsonResult<AudioAnalysis> fromJson(const QJsonValue& v, std::type_identity<AudioAnalysis>) {
    JsonObjectReader r(v);
    AudioAnalysis a;
    a.mixed = r.required<AudioLevels>("mixed");
    a.microphone = r.optional<AudioLevels>("microphone");
    return r.result(std::move(a));
}

} // namespace nembor
