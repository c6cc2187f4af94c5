#pragma once

// Where a document model takes the time of day from and how it waits: the merge window of undo
// steps and the delayed saves are measured on it. The running application uses systemClock(), a
// monotonic clock whose timers fire on the main thread's event loop; tests hand in a clock they
// advance by hand, so that 0.8 s and 0.6 s are checked without sleeping.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace nembor {

class ModelClock {
public:
    using TimerID = std::uint64_t;

    // A moment before every other: the mark that forces the next change into an undo step of its own.
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();

    virtual ~ModelClock() = default;

    // Seconds on a monotonic scale.
    virtual double now() const = 0;
    // Calls `fire` once, `delay` seconds from now, unless cancelled first.
    virtual TimerID startTimer(double delay, std::function<void()> fire) = 0;
    // Cancels a timer that has not fired; an unknown or fired id is ignored.
    virtual void cancelTimer(TimerID id) = 0;

    // The shared clock of the application.
    static std::shared_ptr<ModelClock> systemClock();
};

} // namespace nembor
