#pragma once

// A closed range of seconds, lower <= upper: a stretch of source or output time.

namespace nembor {

struct ClosedRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const ClosedRange&) const = default;
};

} // namespace nembor
