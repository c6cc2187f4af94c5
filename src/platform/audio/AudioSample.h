#pragma once

// A block of live sound: 32-bit float samples, interleaved, stamped with the capture clock
// (CLOCK_MONOTONIC seconds) of its first sample. Plain value; may move between threads.

#include <vector>

namespace nembor {

struct AudioSample {
    int sampleRate = 48000;
    int channelCount = 2;
    double time = 0;            // CLOCK_MONOTONIC seconds of the first sample
    std::vector<float> samples; // frameCount() × channelCount values

    long frameCount() const { return channelCount > 0 ? long(samples.size()) / channelCount : 0; }
    double duration() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0; }
};

} // namespace nembor
