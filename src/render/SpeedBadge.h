#pragma once

// The speed badge: while a sped-up stretch plays, a dark capsule in a top corner of the frame
// says how fast (such as 2×). This holds when it shows and what it says; pure functions that
// allocate nothing when evaluated at a time, callable from any thread.

#include "model/EditMap.h"

#include <QString>

#include <optional>

namespace nembor {

struct SpeedBadge {
    struct Reading {
        double speed = 1;   // source seconds per output second
        double opacity = 0; // 0–1

        bool operator==(const Reading&) const = default;
    };

    // The badge due at output time t, between the cards: while a range plays faster than 1.01×,
    // fading in over its first 0.2 s and out over its last 0.2 s, except across a join with a
    // directly following fast range. Nothing when no badge is due.
    static std::optional<Reading> speedAt(const EditMap& edits, double t);

    // The label of a speed, to one decimal (halves away from zero), without a decimal when whole:
    // 2×, 1.5×; 1.96 gives 2×, 1.04 gives 1×.
    static QString text(double speed);
};

} // namespace nembor
