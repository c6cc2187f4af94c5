#pragma once

// How a text overlay looks at one moment of its entrance or exit: computed for every frame,
// never stored. The text renderer draws nothing for an opacity not above 0.001, scales the text
// about its centre, moves it by shift and offset (units of the frame's shorter side; right and
// up are positive), blurs it by blur times that side, shows the first floor(reveal × characters)
// characters, applies each entry of words to the word piece of the same index, and draws the
// underline, highlighter or plate up to sweep and a plate's letters at letters.
//
// Plain values and pure functions; any thread may call them.

#include "platform/text/WordSegmenter.h"

#include <QStringView>

#include <vector>

namespace nembor {

struct TextAppearance {
    struct Word {
        double opacity = 1;
        double scale = 1;

        bool operator==(const Word&) const = default;
    };

    double opacity = 1;
    double scale = 1;
    double offset = 0;
    double blur = 0;
    double reveal = 1;
    double shift = 0;
    std::vector<Word> words; // one per word piece; empty: every word at rest
    double sweep = 1;
    double letters = 1;

    bool operator==(const TextAppearance&) const = default;

    // The word pieces of a text (start and length in UTF-16 code units, in text order): the runs
    // between white space, each cut further where two words of the system's word segmentation
    // meet without anything between them, so that text written without spaces falls into its
    // words while punctuation stays with its word ("Hello," and "well-known" are one piece each).
    static std::vector<TextRange> wordPieces(QStringView text);
};

} // namespace nembor
