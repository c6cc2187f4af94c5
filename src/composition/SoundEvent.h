#pragma once

// One click or key sound on the output timeline.

#include "composition/SoundBank.h"

#include <QString>

namespace nembor {

struct SoundEvent {
    double time = 0;                             // output seconds
    SoundBank::Kind kind = SoundBank::Kind::click;
    int variant = 0;                             // 0 <= variant < SoundBank::variantCount(kind)
    QString set;                                 // SoundBank::signature() when the events were made

    bool operator==(const SoundEvent&) const = default;
};

} // namespace nembor
