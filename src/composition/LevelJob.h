#pragma once

// Measures levels from a stream of 16 kHz mono float samples: one RMS level in dB per window
// of 800 samples (50 ms), a partial window carried from one block into the next.
//
// One job per measurement; it is used by one thread at a time.

#include "model/AudioLevels.h"

#include <QString>

#include <atomic>
#include <expected>
#include <optional>
#include <span>

namespace nembor {

// Why measuring a recording's loudness stopped: a sentence for the user, or a cancel.
struct AudioMeasureError {
    QString message;
    bool cancelled = false;
};

class LevelJob {
public:
    using Error = AudioMeasureError;

    // Decodes the given audio tracks of a movie (positions among its audio tracks) mixed to
    // 16 kHz mono and measures them; nothing when the list is empty. Stops with a cancelled error
    // as soon as `cancelled` turns true. Runs on the calling thread (a worker, not the main one).
    static std::expected<std::optional<AudioLevels>, Error>
    read(const QString& movie, const std::vector<int>& tracks, const std::atomic<bool>* cancelled = nullptr);

    // Samples per window (50 ms at 16 kHz).
    static constexpr int window = 800;
    // The rate the samples are asked for.
    static constexpr int sampleRate = 16000;

    // Adds one block of samples in time order.
    void add(std::span<const float> samples);
    // The levels of every full window, then of the partial window when it holds any sample.
    AudioLevels finish();

    // 20 × log10(max(√(sumOfSquares / count), 1e-9)), at least -90.
    static float level(double sumOfSquares, int count);

private:
    AudioLevels levels_;
    double sum_ = 0;
    int count_ = 0;
};

} // namespace nembor
