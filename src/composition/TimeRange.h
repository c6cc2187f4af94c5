#pragma once

// A closed stretch of time in seconds, start <= end.

namespace nembor {

struct TimeRange {
    double start = 0;
    double end = 0;

    double length() const { return end - start; }
    bool operator==(const TimeRange&) const = default;
};

} // namespace nembor
