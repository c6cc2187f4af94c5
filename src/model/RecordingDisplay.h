#pragma once

// Frame rates of a display that can be recorded.
//
// Header-only: the preferences of the project model pick a display's rate with it, and the model
// does not link the recording library. Pure functions: any thread may call them.

#include <cstdint>
#include <vector>

namespace nembor::RecordingDisplay {

// The rate a display records at when the user chose none, from its choices in ascending order:
// 60 when there are none or 60 is one of them; otherwise the highest choice not above 60, or the
// highest choice when all are above 60.
inline std::int64_t defaultRate(const std::vector<std::int64_t>& choices) {
    if (choices.empty()) return 60;
    for (std::int64_t c : choices)
        if (c == 60) return 60;
    for (auto it = choices.rbegin(); it != choices.rend(); ++it)
        if (*it <= 60) return *it;
    return choices.back();
}

} // namespace nembor::RecordingDisplay
