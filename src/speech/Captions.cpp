#include "speech/Captions.h"

#include "platform/text/TextCharacters.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using Word = CaptionCue::Word;

constexpr double kPauseGap = 0.7;
constexpr qsizetype kMaxWidth = 42;
constexpr double kMaxSpan = 4.5;
constexpr qsizetype kMinBreakWidth = 14;

QStringView lastCharacter(QStringView text) {
    const auto characters = characterRanges(text);
    if (characters.empty()) return {};
    return text.mid(characters.back().start, characters.back().length);
}

bool endsWithOneOf(QStringView text, std::initializer_list<QStringView> marks) {
    const QStringView last = lastCharacter(text);
    return std::ranges::any_of(marks, [&](QStringView m) { return last == m; });
}

bool endsSentence(QStringView text) {
    return endsWithOneOf(text, {u".", u"?", u"!", u"\u2026", u"\u3002", u"\uFF1F", u"\uFF01"});
}

bool endsClause(QStringView text) {
    return endsWithOneOf(text, {u",", u";", u":", u"\u3001", u"\uFF0C", u"\uFF1B", u"\uFF1A"});
}

QString joined(std::span<const Word> words) {
    return CaptionCue::joinedText(words);
}

// Whether a group of cue words is past one of the two limits.
bool tooLong(std::span<const CaptionCue::Word> group) {
    if (group.empty()) return false;
    return CaptionCue::displayWidth(joined(group)) > kMaxWidth ||
           group.back().end - group.front().start > kMaxSpan;
}

} // namespace

std::vector<CaptionCue> Captions::cues(const std::vector<CaptionWord>& input) {
    std::vector<CaptionWord> words;
    words.reserve(input.size());
    for (const CaptionWord& w : input)
        if (std::isfinite(w.start) && std::isfinite(w.end)) words.push_back(w);
    std::ranges::stable_sort(words, {}, &CaptionWord::start);

    std::vector<CaptionCue> cues;
    std::vector<Word> group;
    const auto close = [&](std::vector<Word> words_) {
        if (words_.empty()) return;
        CaptionCue cue;
        cue.id = QUuid::createUuid();
        cue.start = words_.front().start;
        cue.end = words_.back().end;
        cue.text = joined(std::span<const Word>(words_));
        cue.words = std::move(words_);
        cues.push_back(std::move(cue));
    };

    for (const CaptionWord& w : words) {
        const QStringView text = trimmedWhitespace(w.text);
        if (text.isEmpty()) continue;
        const Word word{text.toString(), w.start, std::max(w.start, w.end), w.spaceBefore};
        if (!group.empty()) {
            std::vector<Word> withWord = group;
            withWord.push_back(word);
            if (word.start - group.back().end > kPauseGap) {
                close(std::exchange(group, {}));
            } else if (endsSentence(group.back().text) && group.size() >= 2) {
                close(std::exchange(group, {}));
            } else if (tooLong(withWord)) {
                std::optional<std::size_t> found;
                for (std::size_t i = group.size(); i-- > 0;) {
                    if (endsClause(group[i].text)) {
                        found = i;
                        break;
                    }
                }
                const auto prefixWidth = [&](std::size_t last) {
                    return CaptionCue::displayWidth(joined(std::span<const Word>(group.data(), last + 1)));
                };
                if (!found || *found == group.size() - 1 || prefixWidth(*found) < kMinBreakWidth) {
                    close(std::exchange(group, {}));
                } else {
                    std::vector<Word> head(group.begin(), group.begin() + std::ptrdiff_t(*found + 1));
                    std::vector<Word> rest(group.begin() + std::ptrdiff_t(*found + 1), group.end());
                    close(std::move(head));
                    group = std::move(rest);
                    std::vector<Word> restWithWord = group;
                    restWithWord.push_back(word);
                    if (tooLong(restWithWord)) close(std::exchange(group, {}));
                }
            }
        }
        group.push_back(word);
    }
    close(std::exchange(group, {}));

    for (std::size_t i = 0; i < cues.size(); ++i) {
        cues[i].end += CaptionCue::hold;
        if (i + 1 < cues.size()) cues[i].end = std::min(cues[i].end, cues[i + 1].start);
    }
    return cues;
}

QString Captions::srtTimestamp(double seconds) {
    // A time that is not a number reads as 0; absurdly long times are held at about 31,000 years.
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, 1e12);
    const long long m = std::llround(clamped * 1000);
    const long long hours = m / 3'600'000;
    const long long minutes = m / 60'000 - hours * 60;
    const long long secs = m / 1000 - (m / 60'000) * 60;
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", hours, minutes, secs, m % 1000);
}

} // namespace nembor
