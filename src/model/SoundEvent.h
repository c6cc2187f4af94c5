#pragma once

// One click or key sound on the output timeline.

#include "model/SoundKind.h"

#include <QString>

namespace nembor {

struct SoundEvent {
    double time = 0; // output seconds
    SoundKind kind = SoundKind::click;
    int variant = 0; // 0 <= variant < the kind's variant count
    QString set;     // the sound bank's signature when the events were made

    bool operator==(const SoundEvent&) const = default;
};

} // namespace nembor
