#pragma once

// The sound of a composition, mixed to 48 kHz stereo: the recording's audio tracks as the
// composition lays them out (silent over the cards and where a range plays faster than 2.001
// times; sped up or slowed down without changing pitch elsewhere), each at its volume, with the
// voice processor on every track that is not the computer's audio; the click and typing sounds
// spread over five lanes at the sound volume; and the music, started over as often as the video
// needs it, under its fade and ducking envelope.
//
// The mix is read forward in blocks from output time 0 (skip() moves on without mixing, for a
// player that starts elsewhere); every source is decoded forward as the mix goes, so memory does
// not grow with the length of the project.
//
// A mix belongs to one thread at a time; it holds no locks. open() asks for the sound variants,
// which must happen on the thread the sound bank allows (the main thread).

#include "composition/Composition.h"
#include "platform/media/MediaError.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

class AudioMix {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
    static constexpr int lanes = 5;

    // The mono 48 kHz samples of a sound kind's variant; nothing leaves that event silent.
    using VariantSamples = std::function<std::optional<std::vector<float>>(SoundKind kind, int variant)>;

    // The mix of `composition` (built from `plan`). Without variant samples the sound bank's are
    // used. Fails with the media layer's sentence when a recording track cannot be opened; music
    // that cannot be read is left out.
    // Every variant of each sound kind that `plan`'s events use, read now through the sound bank
    // (call it where the sound bank may be used), for a mix opened later on another thread.
    static VariantSamples readVariants(const RenderPlan& plan);

    static std::expected<std::unique_ptr<AudioMix>, MediaError>
    open(const Composition& composition, const RenderPlan& plan, VariantSamples variants = {});
    ~AudioMix();

    // Whether anything is heard at all: recording tracks, sounds or music.
    bool hasSound() const;
    // Sample frames in the whole mix: the composition's length at 48 kHz.
    std::int64_t frameCount() const;
    // The next `frames` sample frames (interleaved stereo), silence past the end.
    std::expected<std::vector<float>, MediaError> read(std::int64_t frames);
    // Moves on by `frames` without mixing them: what read() gives next is what it would have
    // given after reading them (give or take the decoders' and the tempo filter's settling). The
    // sources go to the new place on the next read(), seeking when it lies far ahead.
    void skip(std::int64_t frames);

private:
    struct State;
    explicit AudioMix(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
