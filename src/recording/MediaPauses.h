#pragma once

// The paused stretches of one movie on the clock of its incoming samples, and the retiming that
// closes the movie up over them. A plain value without locking: its owner keeps it on one queue
// (the recording writer's queue, or the camera's).

#include <optional>
#include <vector>

namespace nembor {

struct MediaPauses {
    struct Pause {
        double start = 0;
        std::optional<double> end; // none while the pause is open

        bool operator==(const Pause&) const = default;
    };

    std::vector<Pause> pauses; // in the order they began; only the last one can be open

    // Opens a pause at t unless one is open.
    void pause(double t);
    // Closes the open pause at t, or at its start when t is earlier; nothing when none is open.
    void resume(double t);
    // The time with every earlier pause taken out; none when t lies inside a pause (a time equal
    // to a pause's end is after it). A pause that ends before it starts counts as none.
    std::optional<double> adjusted(double t) const;
    // As adjusted(), but a time inside a pause falls on the moment that pause began.
    double adjustedEnd(double t) const;
};

} // namespace nembor
