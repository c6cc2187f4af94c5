#include "model/TextAppearance.h"

#include "platform/text/TextCharacters.h"

namespace nembor {

std::vector<TextRange> TextAppearance::wordPieces(QStringView text) {
    std::vector<TextRange> pieces;
    const std::vector<TextRange> words = WordSegmenter::words(text);
    // A surrogate code unit never counts as white space.
    const auto separates = [&](qsizetype i) {
        return !text[i].isSurrogate() && isWhitespaceOrNewline(text[i].unicode());
    };

    std::size_t next = 0; // the first system word not yet used
    qsizetype i = 0;
    while (i < text.size()) {
        if (separates(i)) {
            ++i;
            continue;
        }
        const qsizetype tokenStart = i;
        while (i < text.size() && !separates(i))
            ++i;
        const qsizetype tokenEnd = i;

        while (next < words.size() && words[next].start < tokenStart)
            ++next;
        qsizetype pieceStart = tokenStart;
        for (; next < words.size() && words[next].end() <= tokenEnd; ++next) {
            const bool meetsNext = next + 1 < words.size() && words[next + 1].end() <= tokenEnd &&
                                   words[next].end() == words[next + 1].start;
            if (meetsNext) {
                pieces.push_back(TextRange{pieceStart, words[next].end() - pieceStart});
                pieceStart = words[next].end();
            }
        }
        pieces.push_back(TextRange{pieceStart, tokenEnd - pieceStart});
    }
    return pieces;
}

} // namespace nembor
