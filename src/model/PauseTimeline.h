#pragma once

// The pauses of one recording session, as instants in seconds on the host clock.
//
// Header-only: the stored logs of the project model take the pause list when they turn raw
// host-clock times into recording times, and the model does not link the recording library.

#include <optional>
#include <vector>

namespace nembor {

struct PauseTimeline {
    struct Pause {
        double start = 0;
        std::optional<double> end; // absent while the pause is still open

        bool operator==(const Pause&) const = default;
    };

    std::vector<Pause> pauses; // in the order they began

    bool operator==(const PauseTimeline&) const = default;
};

} // namespace nembor
