#pragma once

// Plays interleaved float audio faster or slower without changing its pitch, over libavfilter's
// atempo (which takes 0.5 to 100 per stage; slower tempos chain two stages).
//
// A filter belongs to one thread at a time; it holds no locks.

#include "platform/media/MediaError.h"

#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace nembor {

class TempoFilter {
public:
    // A filter for `channels` channels (1 or 2) at `sampleRate`; tempo 2 plays twice as fast.
    // Tempos from 0.25 to 100.
    static std::expected<std::unique_ptr<TempoFilter>, MediaError> create(double tempo, int sampleRate,
                                                                          int channels);
    ~TempoFilter();
    TempoFilter(const TempoFilter&) = delete;
    TempoFilter& operator=(const TempoFilter&) = delete;

    // Feeds samples in and returns what has come out so far (appended to `out`).
    std::expected<void, MediaError> process(std::span<const float> interleaved, std::vector<float>& out);
    // Ends the input and returns the rest.
    std::expected<void, MediaError> finish(std::vector<float>& out);

private:
    struct State;
    explicit TempoFilter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
