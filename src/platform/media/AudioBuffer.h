#pragma once

// A block of audio as the rest of the application sees it: 32-bit float samples, interleaved,
// with the time of its first sample. Plain value type.

#include "platform/media/MediaTime.h"

#include <cstdint>
#include <vector>

namespace nembor {

struct AudioBuffer {
    int sampleRate = 48000;
    int channelCount = 2;
    std::int64_t firstFrame = 0; // index of the first sample frame since the start of the movie
    std::vector<float> samples;  // frameCount() × channelCount values, channel by channel per frame

    std::int64_t frameCount() const {
        return channelCount > 0 ? std::int64_t(samples.size()) / channelCount : 0;
    }
    double startSeconds() const { return double(firstFrame) / sampleRate; }
    double durationSeconds() const { return double(frameCount()) / sampleRate; }
    MediaTime startTime() const { return MediaTime::fromSeconds(startSeconds()); }
};

} // namespace nembor
