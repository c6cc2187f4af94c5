#pragma once

// The clock of a screen stream and the count of its ticks. Tick 0 begins at the first look and
// tick k at k / fps after it. The stream looks at the screen once per tick; a look that comes late
// belongs to the tick its time falls in, so a picture is always stamped with the tick it was taken
// in, never an earlier one (a picture taken late shows the screen as it is now, not as it was when
// the tick began). Ticks that went by without a look (the stream was held up for longer than a
// tick) are counted with the next look: as changed pictures not taken when the screen had changed
// by the time they began, else as unchanged. When the stream knows when the screen first changed
// after the last picture (the X server's time of the first change), that time decides it tick by
// tick; without it every tick passed over counts as changed once a change is seen.
//
// Every tick is counted once: ticks() is the number of ticks from the first look to the last.
//
// Threads: begin() and end() belong to the stream's thread; statistics() may be called from any.

#include <atomic>
#include <cstdint>
#include <optional>

namespace nembor {

// Every tick of a stream's clock is counted once, in one of four counts: a picture delivered, no
// change on screen since the last picture, or a changed picture not taken (ticksMissed,
// buffersExhausted). Their sum is the number of ticks since the stream started.
struct ScreenStreamStatistics {
    std::int64_t framesDelivered = 0;
    std::int64_t framesSkipped = 0; // changed pictures not taken: ticksMissed + buffersExhausted
    // Ticks gone by without a look (the stream was held up) while the screen changed.
    std::int64_t ticksMissed = 0;
    std::int64_t buffersExhausted = 0; // every capture buffer was still held downstream
    std::int64_t ticksUnchanged = 0;   // nothing had changed on screen: no picture was needed

    std::int64_t ticks() const { return framesDelivered + framesSkipped + ticksUnchanged; }
};

class CaptureTicks {
public:
    enum class Outcome { picture, unchanged, noBuffer };

    explicit CaptureTicks(int framesPerSecond);

    // Begins the tick that `now` falls in (at the earliest the one after the last tick begun) and
    // gives its start time, the time its picture is stamped with. The ticks between the last one
    // begun and this one went by without a look: each is counted as missed when `changed` (the
    // screen changed since the last picture) and the change came before the tick began
    // (`changedAt`, when known), else as unchanged.
    double begin(double now, bool changed, std::optional<double> changedAt = std::nullopt);
    // Counts the tick begun last.
    void end(Outcome outcome);
    // When the tick after the last one begun starts; before the first look, 0 (at once).
    double nextTime() const;
    // The next look is tick 0 of a new clock; the counts go on.
    void restartClock();

    ScreenStreamStatistics statistics() const;

    // The time on the capture clock (whose time is `now`) of an X server time in milliseconds,
    // when the server keeps its time on the same clock, as a local X server on Linux does (the
    // start of the millisecond); nothing when the time cannot be on it (from the future, or older
    // than a few seconds).
    static std::optional<double> fromServerTime(std::uint32_t milliseconds, double now);

private:
    double interval_;
    double start_ = 0;
    std::int64_t tick_ = -1; // the last tick begun; -1 before the first look
    std::atomic<std::int64_t> delivered_{0};
    std::atomic<std::int64_t> missed_{0};
    std::atomic<std::int64_t> exhausted_{0};
    std::atomic<std::int64_t> unchanged_{0};
};

} // namespace nembor
