#include "composition/VoiceProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

namespace {

constexpr float compressorThreshold = 0.063095726f; // -24 dBFS
constexpr float limiterCeiling = 0.8912509f;        // -1 dBFS

float smoothingFactor(double sampleRate, double seconds) {
    return float(std::exp(-1.0 / (sampleRate * seconds)));
}

void smooth(float& value, float target, float c) {
    value = (1 - c) * target + c * value;
}

} // namespace

Biquad Biquad::highPass(double sampleRate) {
    const double w0 = 2 * std::numbers::pi * 80.0 / sampleRate;
    const double alpha = std::sin(w0) / 1.4142;
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = float((1 + std::cos(w0)) / 2 / a0);
    f.b1 = float(-(1 + std::cos(w0)) / a0);
    f.b2 = f.b0;
    f.a1 = float(-2 * std::cos(w0) / a0);
    f.a2 = float((1 - alpha) / a0);
    return f;
}

VoiceProcessor::VoiceProcessor(VoiceSettings settings) : settings_(settings) {
    prepare(1, 48000);
}

void VoiceProcessor::buildFilters(int channels) {
    filterCount_ = std::clamp(channels, 0, maxChannels);
    const Biquad section = Biquad::highPass(sampleRate_);
    for (int c = 0; c < filterCount_; ++c)
        filters_[std::size_t(c)] = section;
}

void VoiceProcessor::prepare(int channels, double sampleRate) {
    sampleRate_ = sampleRate;
    buildFilters(channels);
    coefficients_ = {smoothingFactor(sampleRate, 0.005), smoothingFactor(sampleRate, 0.120),
                     smoothingFactor(sampleRate, 0.003), smoothingFactor(sampleRate, 0.090),
                     smoothingFactor(sampleRate, 0.008), smoothingFactor(sampleRate, 0.150),
                     smoothingFactor(sampleRate, 0.060)};
    envelope_ = 0;
    gate_ = 1;
    compression_ = 1;
    limit_ = 1;
}

void VoiceProcessor::process(std::span<float* const> buffers, int frames) {
    std::array<float*, maxChannels> data{};
    int channels = 0;
    for (float* buffer : buffers) {
        if (!buffer) continue;
        if (channels == maxChannels) return; // more channels than the processor keeps state for
        data[std::size_t(channels++)] = buffer;
    }
    if (channels == 0 || frames <= 0) return;
    if (channels != filterCount_) buildFilters(channels);

    const bool enhance = settings_.enhance;
    const bool reduceNoise = settings_.reduceNoise;
    const float gateThreshold = std::pow(10.0f, (settings_.noiseFloor + 8) / 20);
    const float makeUp = enhance ? std::pow(10.0f, settings_.gain / 20) : 1.0f;
    const Coefficients& c = coefficients_;

    for (int i = 0; i < frames; ++i) {
        float peak = 0;
        for (int ch = 0; ch < channels; ++ch) {
            float& sample = data[std::size_t(ch)][i];
            if (enhance) sample = filters_[std::size_t(ch)].process(sample);
            peak = std::max(peak, std::abs(sample));
        }
        smooth(envelope_, peak, envelope_ < peak ? c.attack : c.release);

        float gain = 1;
        if (reduceNoise) {
            const float target =
                envelope_ >= gateThreshold ? 1.0f : std::max(envelope_ / gateThreshold, 0.25f);
            smooth(gate_, target, gate_ < target ? c.gateOpen : c.gateClose);
            gain = gate_;
        }
        if (enhance) {
            float target = 1;
            if (envelope_ > compressorThreshold) {
                const float over = 20 * std::log10(envelope_ / compressorThreshold);
                target = std::pow(10.0f, -(over - over / 3) / 20);
            }
            smooth(compression_, target, target < compression_ ? c.compAttack : c.compRelease);
            gain = (reduceNoise ? gate_ : 1.0f) * makeUp * compression_;

            const float out = peak * gain;
            const float released = (1 - c.limitRelease) + c.limitRelease * limit_;
            if (limit_ * out > limiterCeiling || released * out > limiterCeiling)
                limit_ = limiterCeiling / std::max(out, 1e-9f);
            else
                limit_ = released;
            gain *= limit_;
        }
        if (gain != 1)
            for (int ch = 0; ch < channels; ++ch)
                data[std::size_t(ch)][i] *= gain;
    }
}

void VoiceProcessor::prepareStream(const StreamFormat& format) {
    isFloat_ = format.isFloat && format.isNonInterleaved && format.bitsPerChannel == 32;
    prepare(format.channels, format.sampleRate);
}

void VoiceProcessor::processStream(std::span<void* const> buffers, int frames) {
    if (!isFloat_) return;
    std::array<float*, maxChannels> channels{};
    std::size_t count = 0;
    for (void* buffer : buffers) {
        if (count == channels.size()) return;
        channels[count++] = static_cast<float*>(buffer);
    }
    process(std::span<float* const>(channels.data(), count), frames);
}

} // namespace nembor
