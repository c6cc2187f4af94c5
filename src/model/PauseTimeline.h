#pragma once

// The pauses of one recording session, as instants in seconds on the monotonic clock of the
// capture (CLOCK_MONOTONIC), and the paused and active time before an instant.
//
// Header-only: the stored logs of the project model take the pause list when they turn raw
// clock times into recording times, and the model does not link the recording library.
// A plain value: no locking; its owner keeps it on one thread.

#include <algorithm>
#include <cmath>
#include <cstddef>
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

    class Sweep;
};

// activeTime for many instants, asked in ascending order: one pass over the instants and the
// pauses together, so that the work grows with their sum rather than their product. Gives what
// activeTime gives, whatever the order of the pauses, overlapping ones and ones that end before
// they start included (sums may differ in the last bits; a result that is not finite is not finite
// here either).
class PauseTimeline::Sweep {
public:
    explicit Sweep(const std::vector<Pause>& pauses) {
        for (const Pause& p : pauses) {
            // A pause that ends before it starts, or where it starts, takes no time; nor does
            // one that starts at no time.
            if (std::isnan(p.start) || (p.end && !(*p.end > p.start))) continue;
            starts_.push_back(p.start);
            if (p.end) ends_.push_back({*p.end, p.start});
        }
        std::sort(starts_.begin(), starts_.end());
        std::sort(ends_.begin(), ends_.end(), [](const Ended& a, const Ended& b) { return a.end < b.end; });
    }

    // The instant less the paused time before it; each instant at or after the one asked before.
    double activeTime(double instant) {
        // A pause counts from the first instant after its start, and whole from its end on.
        for (; nextStart_ < starts_.size() && starts_[nextStart_] < instant; ++nextStart_) {
            ++running_;
            runningStarts_ += starts_[nextStart_];
        }
        for (; nextEnd_ < ends_.size() && ends_[nextEnd_].end <= instant; ++nextEnd_) {
            const Ended& e = ends_[nextEnd_];
            ended_ += e.end - e.start;
            // Pauses do not overlap as the recorder writes them: with none running the sum is
            // exactly nothing again, so rounding never builds up over many pauses.
            if (--running_ == 0)
                runningStarts_ = 0;
            else
                runningStarts_ -= e.start;
        }
        const double running = running_ == 0   ? 0
                               : running_ == 1 ? instant - runningStarts_
                                               : double(running_) * instant - runningStarts_;
        return instant - (ended_ + running);
    }

private:
    struct Ended {
        double end;
        double start;
    };
    std::vector<double> starts_; // of the pauses that take time, ascending
    std::vector<Ended> ends_;    // of those that ended, by their end
    std::size_t nextStart_ = 0;
    std::size_t nextEnd_ = 0;
    std::size_t running_ = 0;  // started and not yet ended
    double runningStarts_ = 0; // the sum of their starts
    double ended_ = 0;         // the lengths of the ended ones
};

} // namespace nembor
