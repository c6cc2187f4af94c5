#pragma once

// The pauses of one recording session, as instants in seconds on the monotonic clock of the
// capture (CLOCK_MONOTONIC), and the paused and active time before an instant.
//
// Header-only: the stored logs of the project model take the pause list when they turn raw
// clock times into recording times, and the model does not link the recording library.
// A plain value: no locking; its owner keeps it on one thread.

#include <algorithm>
#include <optional>
#include <vector>

namespace nembor {

struct PauseTimeline {
    struct Pause {
        double start = 0;
        std::optional<double> end; // absent while the pause is still open

        bool operator==(const Pause&) const = default;
    };

    std::vector<Pause> pauses; // in the order they began; only the last one can be open

    bool operator==(const PauseTimeline&) const = default;

    bool isPaused() const { return !pauses.empty() && !pauses.back().end; }

    // Opens a pause at the instant, unless one is open already (which keeps its start).
    void pause(double instant) {
        if (isPaused()) return;
        pauses.push_back(Pause{instant, std::nullopt});
    }

    // Closes the open pause; an instant before its start closes it with zero length.
    void resume(double instant) {
        if (!isPaused()) return;
        pauses.back().end = std::max(instant, pauses.back().start);
    }

    // Seconds spent paused before the instant; an open pause counts up to the instant. A pause that
    // ends before it starts (only a damaged record holds one) counts as none.
    double pausedTime(double instant) const {
        double total = 0;
        for (const Pause& p : pauses) {
            if (!(p.start < instant)) continue;
            total += std::max(0.0, std::min(p.end.value_or(instant), instant) - p.start);
        }
        return total;
    }

    // The instant with the paused time before it taken away.
    double activeTime(double instant) const { return instant - pausedTime(instant); }
};

} // namespace nembor
