#pragma once

// Voice enhancement and noise reduction over the planar float audio of one track, run block by
// block on the thread that renders the audio mix.
//
// The chain per sample frame: an 80 Hz high-pass (enhance), a level follower, a downward noise
// gate (reduce noise), a 3:1 compressor above -24 dBFS with make-up gain (enhance) and a peak
// limiter at -1 dBFS (enhance). The follower, gate, compressor, limiter and filter states carry
// from one block to the next; prepare resets them.
//
// One processor belongs to one audio track and is used by one thread at a time, so it holds no
// lock. process and processStream never allocate, lock or wait; they handle up to maxChannels
// channels (a stream with more passes unchanged).

#include "model/VoiceSettings.h"

#include <array>
#include <span>

namespace nembor {

// One second-order filter section (a0 normalised to 1) with its state.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // The 80 Hz high-pass (Q = 1/√2) at the given sample rate, state 0.
    static Biquad highPass(double sampleRate);

    // Direct form I.
    float process(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

class VoiceProcessor {
public:
    static constexpr int maxChannels = 32;

    // One-pole smoothing factors c = exp(-1 / (sampleRate × T)).
    struct Coefficients {
        float attack = 0, release = 0, gateOpen = 0, gateClose = 0, compAttack = 0, compRelease = 0,
              limitRelease = 0;
    };

    // What a stream's samples look like; only 32-bit float, one buffer per channel, is processed.
    struct StreamFormat {
        bool isFloat = true;
        bool isNonInterleaved = true;
        int bitsPerChannel = 32;
        int channels = 1;
        double sampleRate = 48000;
    };

    explicit VoiceProcessor(VoiceSettings settings);

    // Sets the rate, builds the filters and coefficients and resets every state.
    void prepare(int channels, double sampleRate);
    // Processes one block in place: one buffer per channel, each `frames` samples long. Null
    // buffers are skipped.
    void process(std::span<float* const> channels, int frames);

    // Notes the stream's format, then prepares for its channels and rate.
    void prepareStream(const StreamFormat& format);
    // Processes one block of the stream noted by prepareStream; other formats pass unchanged.
    void processStream(std::span<void* const> buffers, int frames);

    const VoiceSettings& settings() const { return settings_; }
    double sampleRate() const { return sampleRate_; }
    const Coefficients& coefficients() const { return coefficients_; }
    bool isFloat() const { return isFloat_; }
    float envelope() const { return envelope_; }
    float gate() const { return gate_; }
    float compression() const { return compression_; }
    float limit() const { return limit_; }

private:
    void buildFilters(int channels);

    VoiceSettings settings_;
    double sampleRate_ = 48000;
    std::array<Biquad, maxChannels> filters_{};
    int filterCount_ = 0;
    float envelope_ = 0;
    float gate_ = 1;
    float compression_ = 1;
    float limit_ = 1;
    Coefficients coefficients_;
    bool isFloat_ = true;
};

} // namespace nembor
