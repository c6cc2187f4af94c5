#pragma once

// The stored loudness of a recording ("audio-levels.json") and the analyses that read it: the
// long pauses that may be cut and the stretches of waiting that may be sped up.
//
// The record and its JSON form are inline so that stored-record code can write the file without
// linking the composition library; the analyses are in AudioAnalysis.cpp. The analyses are pure
// functions: any thread may call them. All times are seconds on the recording's own timeline.

#include "composition/AudioLevels.h"
#include "model/ClosedRange.h"
#include "model/EditList.h"
#include "model/PointerLog.h"
#include "platform/core/Json.h"

#include "model/AudioSource.h"

#include <QString>

#include <atomic>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

struct AudioAnalysis {
    // Every audio track of the recording mixed together.
    AudioLevels mixed;
    // The microphone track alone; absent when the recording has none.
    std::optional<AudioLevels> microphone;

    bool operator==(const AudioAnalysis&) const = default;

    struct MeasureError {
        QString message;
        bool cancelled = false;
    };

    // Measures "recording.mov" of the package: `mixed` over every audio track, `microphone` over
    // the track at the position of the microphone in `audioSources` (the mixed levels again when
    // that is the only track). Nothing when the recording has no audio track. Runs on the calling
    // thread (a worker); stops with a cancelled error when `cancelled` turns true.
    static std::expected<std::optional<AudioAnalysis>, MeasureError> measure(const QString& packageFolder,
                                                                             const std::vector<AudioSource>& audioSources,
                                                                             const std::atomic<bool>* cancelled = nullptr);

    // What the user did while recording, in source seconds.
    struct Activity {
        std::vector<double> pointer; // times the pointer moved (its first sample included), clicks left out
        std::vector<double> clicks;  // clicks of any button
        std::vector<double> keys;    // key presses, shortcuts and scrolls
    };

    // The activity of a pointer log: pointer moves (CursorTrack::activityTimes without the clicks),
    // clicks, and key presses, shortcuts and scrolls together.
    static Activity activity(const PointerLog& log);
    // The kept segments of the edit list that play at normal speed (within 0.001 of 1).
    static std::vector<ClosedRange> normalSpeedSegments(const EditList& edits, double duration);

    // The long pauses of a recording of `duration` seconds that may be cut, from its pointer log,
    // its levels and its edit list.
    static std::vector<ClosedRange> pauseRanges(const PointerLog& log, const AudioLevels& levels,
                                              const EditList& edits, double duration);
    // The waiting stretches that may be sped up; without levels only the activity counts.
    static std::vector<ClosedRange> waitingRanges(const PointerLog& log, const AudioLevels* levels,
                                                const EditList& edits, double duration);

    // Long pauses between the first and the last speech: silent gaps of at least 1 s with no
    // activity, shrunk by 0.3 s at each end, cut to the kept normal-speed segments given, each piece
    // at least 0.4 s long. Ordered by segment, then by gap.
    static std::vector<ClosedRange> pauseRanges(const Activity& activity, const AudioLevels& levels,
                                              std::span<const ClosedRange> normalSpeedSegments);

    // Stretches of at least 4 s with no activity (and no speech when levels are given), less
    // 0.5 s at each end, cut to the kept normal-speed segments given, each piece at least 3 s long.
    static std::vector<ClosedRange> waitingRanges(const Activity& activity, const AudioLevels* levels,
                                                std::span<const ClosedRange> normalSpeedSegments, double duration);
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
