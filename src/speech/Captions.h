#pragma once

// Making captions: recogniser output into timed words, words into caption lines, and caption
// lines into SubRip text. Pure functions on plain values: any thread may call them.

#include "model/CaptionCue.h"
#include "model/CaptionWord.h"

#include <QString>

#include <optional>
#include <vector>

namespace nembor {

struct EditMap;

// One piece of recogniser output, before it is made into words. Runs may carry their own white
// space and punctuation, and some have no times.
struct RecognizedPiece {
    QString text;
    std::optional<double> start;
    std::optional<double> end;

    bool operator==(const RecognizedPiece&) const = default;
};

struct Captions {
    // Words from pieces in recognition order: punctuation-only pieces join the word they belong
    // to, pieces without times take the previous word's end. With `spaced` every word gets a space
    // before it.
    static std::vector<CaptionWord> fromPieces(const std::vector<RecognizedPiece>& pieces, bool spaced);

    // Cues from recognised words, one caption line each, each with a new id: lines break at
    // pauses over 0.7 s, after sentence ends, and before they grow wider than 42 or longer than
    // 4.5 s (at a clause mark where one is near the end); each stays up to 0.4 s longer.
    static std::vector<CaptionCue> cues(const std::vector<CaptionWord>& words);

    // SubRip text of the cues in output time; cues that the map leaves out or shrinks to 0.05 s
    // or less are skipped and take no number.
    static QString srt(const std::vector<CaptionCue>& cues, const EditMap& map);
    // "HH:MM:SS,mmm" of a time in seconds (negative gives 0; hours of 100 and more print whole).
    static QString srtTimestamp(double seconds);
};

} // namespace nembor
