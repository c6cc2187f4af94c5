#pragma once

// A recognised word with its times, and the pieces of recogniser output it is made from.
// Plain values; any thread may use them.

#include <QString>

#include <optional>
#include <vector>

namespace nembor {

// One piece of recogniser output, before it is made into words. Runs may carry their own white
// space and punctuation, and some have no times.
struct RecognizedPiece {
    QString text;
    std::optional<double> start;
    std::optional<double> end;

    bool operator==(const RecognizedPiece&) const = default;
};

struct CaptionWord {
    QString text; // as shown, punctuation attached
    double start = 0;
    double end = 0;
    bool spaceBefore = false; // a space goes before it when words are joined

    bool operator==(const CaptionWord&) const = default;

    // Words from pieces in recognition order: punctuation-only pieces join the word they belong
    // to, pieces without times take the previous word's end. With `spaced` every word gets a space
    // before it. Defined in the speech library.
    static std::vector<CaptionWord> fromPieces(const std::vector<RecognizedPiece>& pieces, bool spaced);
};

} // namespace nembor
