#pragma once

// The one clock of a capture: CLOCK_MONOTONIC in seconds. Screen frames, sound blocks, input
// events and pauses are all stamped with it. Any thread may call it.

#include <ctime>

namespace nembor {

inline double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace nembor
