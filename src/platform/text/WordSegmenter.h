#pragma once

// Word segmentation of text in any language, over ICU's word break rules and dictionaries
// (text without spaces, as in Japanese, Chinese or Thai, falls into its dictionary words).
//
// Plain functions on values; any thread may call them (each thread keeps its own ICU iterator).

#include <QStringView>

#include <vector>

namespace nembor {

// A stretch of a text in UTF-16 code units.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const TextRange&) const = default;
};

class WordSegmenter {
public:
    // The words of the text in text order: runs of letters, digits, kana or ideographs. White space
    // and punctuation between words belong to no word; "well-known" gives "well" and "known",
    // "日本語です" gives its dictionary words back to back.
    static std::vector<TextRange> words(QStringView text);
};

} // namespace nembor
