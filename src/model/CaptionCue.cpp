#include "model/CaptionCue.h"

#include "platform/text/TextCharacters.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

template <class W> QString joined(std::span<const W> words) {
    QString text;
    for (const W& w : words) {
        if (w.spaceBefore && !text.isEmpty()) text += u' ';
        text += w.text;
    }
    return text;
}

} // namespace

qsizetype CaptionCue::displayWidth(QStringView text) {
    qsizetype width = 0;
    for (const TextRange& r : characterRanges(text))
        width += isWide(firstScalar(text.mid(r.start, r.length))) ? 2 : 1;
    return width;
}

QString CaptionCue::joinedText(std::span<const CaptionWord> words) {
    return joined(words);
}
QString CaptionCue::joinedText(std::span<const Word> words) {
    return joined(words);
}

std::vector<std::pair<qsizetype, qsizetype>> CaptionCue::wordRanges(std::span<const CaptionWord> words) {
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    ranges.reserve(words.size());
    qsizetype position = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const qsizetype start = i == 0 ? 0 : position + (words[i].spaceBefore ? 1 : 0);
        position = start + characterCount(words[i].text);
        ranges.emplace_back(start, position);
    }
    return ranges;
}

std::vector<CaptionWord> CaptionCue::timedWords(const CaptionCue& cue) {
    if (cue.words && !cue.words->empty() && joined(std::span<const Word>(*cue.words)) == cue.text) {
        std::vector<CaptionWord> out;
        out.reserve(cue.words->size());
        for (const Word& w : *cue.words)
            out.push_back(w.toCaptionWord());
        return out;
    }

    // The text was edited: split it at white space and share the cue's time out by width.
    struct Piece {
        QString text;
        bool spaceBefore;
    };
    std::vector<Piece> pieces;
    QString current;
    for (const TextRange& r : characterRanges(cue.text)) {
        const QStringView character = QStringView(cue.text).mid(r.start, r.length);
        if (isWhitespaceOrNewline(firstScalar(character))) {
            if (!current.isEmpty()) pieces.push_back(Piece{std::exchange(current, {}), !pieces.empty()});
        } else {
            current += character;
        }
    }
    if (!current.isEmpty()) pieces.push_back(Piece{std::move(current), !pieces.empty()});

    if (pieces.size() == 1 && displayWidth(cue.text) >= 2 * characterCount(cue.text)) {
        // Every character is wide, as in Chinese or Japanese written without spaces: one word each.
        const QString whole = pieces.front().text;
        pieces.clear();
        for (const TextRange& r : characterRanges(whole))
            pieces.push_back(Piece{whole.mid(r.start, r.length), false});
    }
    if (pieces.empty()) return {};

    std::vector<double> weights;
    double total = 0;
    for (const Piece& p : pieces) {
        weights.push_back(double(std::max<qsizetype>(displayWidth(p.text), 1)));
        total += weights.back();
    }
    const double span = std::max(cue.end - CaptionCue::hold, cue.start + 0.1) - cue.start;
    std::vector<CaptionWord> out;
    out.reserve(pieces.size());
    double at = cue.start;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double end = at + span * weights[i] / total;
        out.push_back(CaptionWord{pieces[i].text, at, end, pieces[i].spaceBefore});
        at = end;
    }
    return out;
}

} // namespace nembor
