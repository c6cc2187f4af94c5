#pragma once

// The speed badge: while a sped-up stretch plays, a dark capsule in a top corner of the frame
// says how fast (such as 2×). This holds when it shows, what it says and its picture.
//
// Threads: every function may be called from any thread at once. speedAt and text are pure and
// allocate nothing. image keeps the badge pictures in one process-wide cache behind its own lock,
// held for one lookup or one store; badges are drawn outside it.

#include "model/EditMap.h"

#include <QImage>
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

    // The badge picture of `label` at `height` pixels, from the cache (keyed by label and height,
    // for example "2×-54"; emptied whole when it holds more than 40 pictures). Heights below 12
    // are drawn 12 high but cached under the height asked for. Null when it cannot be drawn.
    static QImage image(const QString& label, int height);

    // The badge drawn anew, `height` pixels high: a dark translucent capsule with a white
    // fast-forward sign and the label in the bold system font. It is
    // ⌈0.18h + 2 × 0.36h + 1.7 × 0.28h + the label's width⌉ wide. Null when the height is below
    // 1 or the picture would be too large to make.
    static QImage draw(const QString& label, int height);
};

} // namespace nembor
