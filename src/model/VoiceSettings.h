#pragma once

// The settings of the voice processor, derived from the style's two switches and the microphone
// levels of the recording. A plain value: any thread may use it.

#include "model/AudioLevels.h"

#include <optional>

namespace nembor {

struct VoiceSettings {
    bool enhance = false;     // high-pass filter, make-up gain, compressor and limiter
    bool reduceNoise = false; // noise gate
    float gain = 0;           // make-up gain in dB, -8 … 18, applied only with enhance
    float noiseFloor = -60;   // the recording's noise floor in dB; the gate opens 8 dB above it

    VoiceSettings() = default;
    // Gain = clamp(-16 - speech median, -8, 18) (0 without a median); noise floor = the 20th
    // percentile of the levels. Without levels: 0 dB and -60 dB.
    VoiceSettings(bool enhance, bool reduceNoise, const std::optional<AudioLevels>& levels);

    bool operator==(const VoiceSettings&) const = default;
};

} // namespace nembor
