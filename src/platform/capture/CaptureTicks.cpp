#include "platform/capture/CaptureTicks.h"

#include <algorithm>
#include <cmath>

namespace nembor {

CaptureTicks::CaptureTicks(int framesPerSecond) : interval_(1.0 / double(std::max(1, framesPerSecond))) {}

double CaptureTicks::begin(double now, bool changed, std::optional<double> changedAt) {
    if (tick_ < 0) start_ = now;
    // A wake-up exactly at a tick's start may compute a hair below it: a millionth of a tick
    // counts as on time.
    const double position = std::floor((now - start_) / interval_ + 1e-6);
    const std::int64_t tick =
        std::max(tick_ + 1, std::isfinite(position) ? std::int64_t(position) : tick_ + 1);
    const std::int64_t first = tick_ + 1, passed = tick - first;
    if (passed > 0) {
        std::int64_t changedTicks = 0;
        if (changed) {
            // The first tick passed over that began after the change (the change counts from the
            // start of its millisecond, so a tick in that millisecond counts as changed).
            std::int64_t from = first;
            if (changedAt) {
                const double after = std::ceil((*changedAt - start_) / interval_ - 1e-6);
                from =
                    std::clamp<std::int64_t>(std::isfinite(after) ? std::int64_t(after) : first, first, tick);
            }
            changedTicks = tick - from;
        }
        missed_ += changedTicks;
        unchanged_ += passed - changedTicks;
    }
    tick_ = tick;
    return start_ + double(tick) * interval_;
}

void CaptureTicks::end(Outcome outcome) {
    switch (outcome) {
    case Outcome::picture:
        ++delivered_;
        break;
    case Outcome::unchanged:
        ++unchanged_;
        break;
    case Outcome::noBuffer:
        ++exhausted_;
        break;
    }
}

double CaptureTicks::nextTime() const {
    return tick_ < 0 ? 0 : start_ + double(tick_ + 1) * interval_;
}

void CaptureTicks::restartClock() {
    tick_ = -1;
}

std::optional<double> CaptureTicks::fromServerTime(std::uint32_t milliseconds, double now) {
    // Server times are milliseconds that wrap around every 49.7 days: compare them modulo 2^32.
    const std::int64_t nowMs = std::int64_t(std::floor(now * 1000));
    const std::uint32_t age = std::uint32_t(nowMs) - milliseconds;
    if (age > 5000) return std::nullopt;
    return double(nowMs - std::int64_t(age)) / 1000;
}

ScreenStreamStatistics CaptureTicks::statistics() const {
    const std::int64_t missed = missed_.load(), exhausted = exhausted_.load();
    return ScreenStreamStatistics{delivered_.load(), missed + exhausted, missed, exhausted,
                                  unchanged_.load()};
}

} // namespace nembor
