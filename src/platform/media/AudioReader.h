#pragma once

// Decodes the audio of a movie to 32-bit float samples at a chosen rate and channel count,
// converting with libswresample. Several tracks can be read together: they are mixed (summed)
// into one signal, as one mix of the recording's audio tracks.
//
// Blocks come in order from the start of the movie. A track that starts late is preceded by
// silence; a track that ends early is followed by silence until the longest one ends.
//
// A reader belongs to one thread at a time; it holds no locks.

#include "platform/media/AudioBuffer.h"
#include "platform/media/MediaError.h"

#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

struct AudioReaderSettings {
    int sampleRate = 48000; // 1000 to 768000
    int channelCount = 2;   // 1 to 8, in the usual layout for that count (mono, stereo, ..., 7.1)
    // Which audio tracks to read, by position among the file's audio tracks; empty reads them all.
    std::vector<int> tracks;
    int framesPerBlock = 4096; // sample frames per block (the last block may be shorter)
};

class AudioReader {
public:
    // Opens the movie and a decoder for each track asked for (decoders are probed here and a track
    // that cannot be decoded fails with a sentence naming the file). A movie without audio tracks
    // gives a reader of no tracks whose first block is already the end; a track position that the
    // movie does not have is left out.
    static std::expected<std::unique_ptr<AudioReader>, MediaError> open(const QString& path,
                                                                        AudioReaderSettings settings = {});
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // The next block, nothing at the end.
    std::expected<std::optional<AudioBuffer>, MediaError> nextBlock();
    // Goes to `seconds` (the nearest sample frame): the next block begins there. Decoding starts
    // a quarter of a second earlier and what comes before the time is dropped, so the samples
    // are those a reading from the start would give there, give or take the decoder's settling.
    std::expected<void, MediaError> seek(double seconds);

    int trackCount() const;

private:
    struct State;
    explicit AudioReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
