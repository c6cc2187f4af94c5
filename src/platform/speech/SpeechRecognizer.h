#pragma once

// Recognises the words of 16 kHz mono speech with an installed model (PocketSphinx underneath).
// One utterance at a time: begin(), add() the samples in order, finish() for the words with their
// times in seconds from the utterance's first sample. Silence and noise tokens are dropped and
// words come without their alternate-pronunciation marks ("the(2)" is "the"); words are lower
// case, without punctuation.
//
// Making a recogniser loads the model, which takes a moment; reuse it for the utterances of one
// run. A recogniser belongs to one thread at a time; different recognisers may run on different
// threads at once.

#include "platform/speech/SpeechModel.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

namespace nembor {

// Why recognition could not run: one sentence for the user.
struct SpeechError {
    QString message;
};

struct RecognizedWord {
    QString text;
    double start = 0; // seconds from the utterance's first sample
    double end = 0;

    bool operator==(const RecognizedWord&) const = default;
};

class SpeechRecognizer {
public:
    static constexpr int sampleRate = 16000;

    static std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> open(const SpeechModel& model);
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // Starts an utterance; a running one is dropped.
    std::expected<void, SpeechError> begin();
    // Float samples are in -1 to 1 (clipped beyond).
    std::expected<void, SpeechError> add(std::span<const float> samples);
    std::expected<void, SpeechError> add(std::span<const std::int16_t> samples);
    // Ends the utterance and gives its words in time order.
    std::expected<std::vector<RecognizedWord>, SpeechError> finish();

    // A recognised token as a word: nothing for silence and noise tokens ("<s>", "<sil>",
    // "[NOISE]", "++UH++"), the word without a trailing "(n)" otherwise.
    static std::optional<QString> wordOf(QStringView token);

private:
    struct State;
    explicit SpeechRecognizer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
