#pragma once

// The making of one short variant of a click or key sound from a source sound, so that repeated
// clicks and keys never sound the same: the kind's pitches, levels and loudness. Pure functions
// apart from reading the source file; callable from any thread.

#include "composition/SoundError.h"
#include "model/SoundKind.h"

#include <QStringList>

#include <expected>
#include <span>
#include <vector>

namespace nembor {

class SoundVariant {
public:
    static constexpr double rate = 48000;
    static constexpr int maxSamples = 12000;

    static int count(SoundKind kind);
    static std::span<const double> pitchRatios(SoundKind kind);
    static double loudnessTarget(SoundKind kind);
    // The level of a variant number: 1, 0.92, 1.05, 0.96, 1.02, 0.9, 1, 0.95 by variant mod 8.
    static double gain(int variant);

    // A variant from the source at index variant mod sources: at most the first second, mixed to
    // mono, from just before its onset, resampled to 48 kHz with the kind's pitch, at most 0.25 s,
    // levelled to the kind's loudness, faded out over its last 10 ms. Empty for a silent source.
    static std::expected<std::vector<float>, SoundError> make(const QStringList& sources, SoundKind kind,
                                                              int variant);
    // The same from decoded interleaved samples.
    static std::vector<float> make(std::span<const float> interleaved, int channels, double sampleRate,
                                   SoundKind kind, int variant);
    // Peak 10 ms RMS of the samples (48 kHz) after a 200 Hz high-pass.
    static double loudness(std::span<const float> samples);
};

} // namespace nembor
