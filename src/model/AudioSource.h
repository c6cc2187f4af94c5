#pragma once

// An audio track a recording can hold: the computer's own sound or the microphone.

#include "platform/core/Json.h"

namespace nembor {

enum class AudioSource { system, microphone };

constexpr auto jsonCases(std::type_identity<AudioSource>) {
    return std::array{JsonCase<AudioSource>{AudioSource::system, "system"},
                      JsonCase<AudioSource>{AudioSource::microphone, "microphone"}};
}

// Every audio source, in this order.
inline constexpr std::array allAudioSources{AudioSource::system, AudioSource::microphone};

} // namespace nembor
