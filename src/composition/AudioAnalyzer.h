#pragma once

// Measuring a recording's loudness into its stored levels, and the analyses that read them: the
// long pauses that may be cut and the stretches of waiting that may be sped up. The analyses are
// pure functions: any thread may call them. All times are seconds on the recording's own timeline.

#include "composition/LevelJob.h"
#include "model/AudioAnalysis.h"
#include "model/AudioSource.h"
#include "model/ClosedRange.h"
#include "model/EditList.h"
#include "model/PointerLog.h"

#include <QString>

#include <atomic>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

struct AudioAnalyzer {
    // Measures "recording.mov" of the package: `mixed` over every audio track, `microphone` over
    // the track at the position of the microphone in `audioSources` (the mixed levels again when
    // that is the only track). Nothing when the recording has no audio track. Runs on the calling
    // thread (a worker); stops with a cancelled error when `cancelled` turns true.
    static std::expected<std::optional<AudioAnalysis>, AudioMeasureError>
    measure(const QString& packageFolder, const std::vector<AudioSource>& audioSources,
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
                                                  std::span<const ClosedRange> normalSpeedSegments,
                                                  double duration);
};

} // namespace nembor
