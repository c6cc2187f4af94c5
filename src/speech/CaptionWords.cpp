#include "speech/Captions.h"

#include "platform/text/TextCharacters.h"

#include <algorithm>

namespace nembor {

namespace {

// Scalars of a text, surrogate pairs joined.
template <class F> bool everyScalar(QStringView text, F&& test) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!test(c)) return false;
    }
    return true;
}

bool isOpeningOnly(QStringView text) {
    return everyScalar(text, [](char32_t c) {
        if (c == 0xBF || c == 0xA1) return true;
        const auto category = QChar::category(c);
        return category == QChar::Punctuation_Open || category == QChar::Punctuation_InitialQuote;
    });
}

bool isClosingOnly(QStringView text) {
    return everyScalar(text, [](char32_t c) {
        const auto category = QChar::category(c);
        return category == QChar::Punctuation_Other || category == QChar::Punctuation_Close ||
               category == QChar::Punctuation_FinalQuote;
    });
}

bool lastCharacterIsWhitespace(QStringView text) {
    const auto characters = characterRanges(text);
    if (characters.empty()) return false;
    return isWhitespaceOrNewline(firstScalar(text.mid(characters.back().start, characters.back().length)));
}

} // namespace

std::vector<CaptionWord> Captions::fromPieces(const std::vector<RecognizedPiece>& pieces, bool spaced) {
    std::vector<CaptionWord> words;
    QString pending;
    bool pendingSpace = false;
    bool spaceSeen = false;
    for (const RecognizedPiece& piece : pieces) {
        if (!piece.text.isEmpty() && isWhitespaceOrNewline(firstScalar(piece.text))) spaceSeen = true;
        const QStringView trimmed = trimmedWhitespace(piece.text);
        if (trimmed.isEmpty()) continue;

        if (isOpeningOnly(trimmed)) {
            if (pending.isEmpty()) pendingSpace = spaceSeen;
            pending += trimmed;
        } else if (isClosingOnly(trimmed) && pending.isEmpty() && !words.empty()) {
            CaptionWord& last = words.back();
            last.text += trimmed;
            if (piece.end) last.end = std::max(last.end, *piece.end);
        } else {
            CaptionWord word;
            word.start = piece.start ? *piece.start : (words.empty() ? 0.0 : words.back().end);
            word.end = std::max(piece.end.value_or(word.start), word.start);
            word.text = pending + trimmed.toString();
            word.spaceBefore = spaced ? true : (!pending.isEmpty() ? pendingSpace : spaceSeen);
            words.push_back(std::move(word));
            pending.clear();
        }
        spaceSeen = lastCharacterIsWhitespace(piece.text);
    }
    return words;
}

} // namespace nembor
