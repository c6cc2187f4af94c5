#include "speech/CleanupItem.h"

#include "platform/text/TextCharacters.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace nembor {

namespace {

constexpr double fillerMargin = 0.05;    // kept around a filler's own time
constexpr double shortestFiller = 0.075; // a shorter filler cut is not worth proposing
constexpr double pauseMargin = 0.2;      // silence kept on either side of a pause cut
constexpr double shortestPause = 0.15;   // playing time a pause piece needs
constexpr double apartGap = 0.3;         // silence that sets an ambiguous filler apart
constexpr double inside = 0.001;         // tolerance of "lies inside"
constexpr int longestCandidate = 4;      // words glued into one filler at most

// Scalar at a code-unit position, surrogate pairs joined; `size` receives the units used.
char32_t scalarAt(QStringView text, qsizetype at, qsizetype* size = nullptr) {
    char32_t c = text[at].unicode();
    qsizetype units = 1;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
        units = 2;
    }
    if (size) *size = units;
    return c;
}

// Scalar ending at a code-unit position (exclusive end).
char32_t scalarBefore(QStringView text, qsizetype end, qsizetype* size) {
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate()) {
        *size = 2;
        return QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
    }
    *size = 1;
    return text[end - 1].unicode();
}

bool isTrimmedAway(char32_t c, bool symbols) {
    if (isWhitespaceOrNewline(c)) return true;
    if (QChar::isPunct(c)) return true;
    return symbols && QChar::isSymbol(c);
}

// Trims scalars from both ends: white space and punctuation, and symbols when asked.
QStringView trimmedEnds(QStringView text, bool symbols) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        qsizetype size = 1;
        if (!isTrimmedAway(scalarAt(text, begin, &size), symbols)) break;
        begin += size;
    }
    while (end > begin) {
        qsizetype size = 1;
        if (!isTrimmedAway(scalarBefore(text, end, &size), symbols)) break;
        end -= size;
    }
    return text.mid(begin, end - begin);
}

// Drops each letter equal to the character kept before it, when `keep` does not save it.
template <class Keep> QString dropRepeats(QStringView text, Keep&& keep) {
    QString out;
    QStringView previous;
    for (const TextRange& range : characterRanges(text)) {
        const QStringView character = text.mid(range.start, range.length);
        const char32_t first = firstScalar(character);
        if (!previous.isNull() && character == previous && QChar::isLetter(first) && !keep(first)) continue;
        out += character;
        previous = character;
    }
    return out;
}

bool beyondLatin(QStringView text) {
    for (qsizetype i = 0; i < text.size();) {
        qsizetype size = 1;
        if (scalarAt(text, i, &size) > 0x2FF) return true;
        i += size;
    }
    return false;
}

bool endsWithAny(QStringView text, std::initializer_list<const char16_t*> ends) {
    return std::any_of(ends.begin(), ends.end(),
                       [&](const char16_t* e) { return text.endsWith(QStringView(e)); });
}

struct Match {
    std::size_t last = 0; // index of the last word used
    QString filler;
};

// The longest candidate from word p that matches a filler of the list.
std::optional<Match> fillerAt(const std::vector<CaptionWord>& words, std::size_t p,
                              const std::vector<QString>& fillers) {
    std::optional<Match> found;
    QString candidate;
    for (std::size_t k = p; k < words.size() && k < p + longestCandidate; ++k) {
        if (k != p && words[k].spaceBefore) break;
        candidate += words[k].text;
        const QString normal = CleanupItem::normalized(candidate);
        for (const QString& filler : fillers) {
            if (CleanupItem::matches(normal, filler)) {
                found = Match{k, filler};
                break;
            }
        }
    }
    return found;
}

bool standsApart(const std::vector<CaptionWord>& words, std::size_t i, std::size_t j, const QString& filler) {
    const bool hasBefore = i > 0;
    const bool hasAfter = j + 1 < words.size();
    if ((hasBefore && CleanupItem::matches(CleanupItem::normalized(words[i - 1].text), filler)) ||
        (hasAfter && CleanupItem::matches(CleanupItem::normalized(words[j + 1].text), filler)))
        return true;
    const bool before = !hasBefore || words[i].start - words[i - 1].end >= apartGap ||
                        endsWithAny(words[i - 1].text, {u".", u",", u";", u":", u"!", u"?", u"…", u"。",
                                                        u"，", u"、", u"！", u"？", u"；", u"："});
    const bool after = !hasAfter || words[j + 1].start - words[j].end >= apartGap ||
                       endsWithAny(words[j].text.trimmed(), {u",", u"，", u"、", u"…", u"..."});
    return before && after;
}

// Total overlap of [a, b] with the parts.
double overlap(double a, double b, const std::vector<EditList::Part>& parts) {
    double total = 0;
    for (const EditList::Part& part : parts)
        total += std::max(0.0, std::min(b, part.end) - std::max(a, part.start));
    return total;
}

bool liesInside(double start, double end, const ClosedRange& range) {
    return start >= range.lower - inside && end <= range.upper + inside;
}

// Takes each range out of the pieces, in order.
std::vector<ClosedRange> subtract(ClosedRange candidate, const std::vector<ClosedRange>& ranges) {
    std::vector<ClosedRange> pieces{candidate};
    for (const ClosedRange& r : ranges) {
        std::vector<ClosedRange> next;
        for (const ClosedRange& x : pieces) {
            if (!(x.lower < r.upper && r.lower < x.upper)) {
                next.push_back(x);
                continue;
            }
            if (x.lower < r.lower) next.push_back({x.lower, r.lower});
            if (r.upper < x.upper) next.push_back({r.upper, x.upper});
        }
        pieces = std::move(next);
    }
    return pieces;
}

QString shortestDecimal(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
        text += QLatin1String(".0");
    return text;
}

} // namespace

QString CleanupItem::id() const {
    if (isFiller()) return QLatin1Char('f') + shortestDecimal(range.lower) + kind.word;
    return QLatin1Char('p') + shortestDecimal(range.lower);
}

const std::map<QString, std::vector<QString>>& CleanupItem::fillerWords() {
    static const std::map<QString, std::vector<QString>> table{
        {QStringLiteral("en"), {QStringLiteral("um"), QStringLiteral("uh")}},
        {QStringLiteral("de"), {QStringLiteral("äh"), QStringLiteral("ähm")}},
        {QStringLiteral("fr"), {QStringLiteral("euh")}},
        {QStringLiteral("es"), {QStringLiteral("eh"), QStringLiteral("este")}},
        {QStringLiteral("it"), {QStringLiteral("ehm")}},
        {QStringLiteral("pt"), {QStringLiteral("é"), QStringLiteral("hã")}},
        {QStringLiteral("ja"), {QStringLiteral("えーと"), QStringLiteral("あの")}},
        {QStringLiteral("ko"), {QStringLiteral("음"), QStringLiteral("어")}},
        {QStringLiteral("zh"), {QStringLiteral("嗯"), QStringLiteral("那个")}},
        {QStringLiteral("el"), {QStringLiteral("εε"), QStringLiteral("εμ"), QStringLiteral("μμ")}},
    };
    return table;
}

const std::set<QString>& CleanupItem::ambiguousFillers() {
    static const std::set<QString> ambiguous{QStringLiteral("este"), QStringLiteral("é"),
                                             QStringLiteral("あの"), QStringLiteral("어"),
                                             QStringLiteral("那个")};
    return ambiguous;
}

QString CleanupItem::normalized(QStringView text) {
    const QString lower = text.toString().toLower();
    return dropRepeats(trimmedEnds(lower, true), [](char32_t first) { return first > 0x2FF; });
}

QString CleanupItem::collapsingRepeats(QStringView text) {
    return dropRepeats(text, [](char32_t) { return false; });
}

bool CleanupItem::matches(const QString& normalizedText, const QString& filler) {
    if (normalizedText == filler) return true;
    return beyondLatin(normalizedText) && collapsingRepeats(normalizedText) == collapsingRepeats(filler);
}

std::vector<CleanupItem> CleanupItem::detect(const std::vector<CaptionWord>& allWords,
                                             const QString& languageCode, const EditList& edits,
                                             const std::vector<ClosedRange>& activity, double threshold,
                                             double duration) {
    const std::vector<EditList::Segment> segments = edits.segments(duration);
    std::vector<ClosedRange> removedRanges;
    std::vector<ClosedRange> speedRanges;
    for (const EditList::Segment& segment : segments) {
        if (segment.isRemoved)
            removedRanges.push_back({segment.start, segment.end});
        else if (std::abs(segment.speed - 1) >= 0.001)
            speedRanges.push_back({segment.start, segment.end});
    }
    std::vector<EditList::Part> normalParts;
    for (const EditList::Part& part : edits.keptParts(duration))
        if (std::abs(part.speed - 1) < 0.001) normalParts.push_back(part);

    std::vector<CaptionWord> words;
    for (const CaptionWord& word : allWords) {
        if (!(word.start < word.end || !word.text.isEmpty())) continue;
        if (std::any_of(removedRanges.begin(), removedRanges.end(),
                        [&](const ClosedRange& r) { return liesInside(word.start, word.end, r); }))
            continue;
        words.push_back(word);
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const CaptionWord& a, const CaptionWord& b) { return a.start < b.start; });
    if (words.empty()) return {};

    std::vector<CleanupItem> items;
    std::vector<bool> isFiller(words.size(), false);
    const auto fillers = fillerWords().find(languageCode);
    if (fillers != fillerWords().end()) {
        for (std::size_t p = 0; p < words.size();) {
            const auto match = fillerAt(words, p, fillers->second);
            if (!match) {
                ++p;
                continue;
            }
            const std::size_t i = p;
            const std::size_t j = match->last;
            p = j + 1;
            if (ambiguousFillers().contains(match->filler) && !standsApart(words, i, j, match->filler))
                continue;
            const double lo = std::max(i == 0 ? 0.0 : words[i - 1].end, words[i].start - fillerMargin);
            double hi =
                std::min(j + 1 < words.size() ? words[j + 1].start : duration, words[j].end + fillerMargin);
            if (hi < lo) hi = lo;
            const bool inOnePart =
                std::any_of(normalParts.begin(), normalParts.end(), [&](const EditList::Part& part) {
                    return part.start - inside <= lo && hi <= part.end + inside;
                });
            if (hi - lo < shortestFiller || !inOnePart) continue;
            QString said;
            const QString separator = words[i].spaceBefore ? QStringLiteral(" ") : QString();
            for (std::size_t k = i; k <= j; ++k)
                said += (k == i ? QString() : separator) + words[k].text;
            items.push_back({Kind::filler(trimmedEnds(said, false).toString()), {lo, hi}});
            for (std::size_t k = i; k <= j; ++k)
                isFiller[k] = true;
        }
    }
    const std::vector<CleanupItem> fillerItems = items;

    std::vector<const CaptionWord*> speech;
    for (std::size_t k = 0; k < words.size(); ++k)
        if (!isFiller[k]) speech.push_back(&words[k]);
    for (std::size_t k = 0; k + 1 < speech.size(); ++k) {
        const double g = speech[k]->end;
        const double f = speech[k + 1]->start;
        const double length = overlap(g, std::max(g, f), normalParts);
        if (!(length > threshold) || f - g < 2 * pauseMargin) continue;
        std::vector<ClosedRange> away;
        for (const CleanupItem& filler : fillerItems)
            if (filler.range.lower >= g && filler.range.upper <= f) away.push_back(filler.range);
        away.insert(away.end(), activity.begin(), activity.end());
        away.insert(away.end(), speedRanges.begin(), speedRanges.end());
        std::stable_sort(away.begin(), away.end(),
                         [](const ClosedRange& a, const ClosedRange& b) { return a.lower < b.lower; });
        for (const ClosedRange& piece : subtract({g + pauseMargin, f - pauseMargin}, away))
            if (overlap(piece.lower, piece.upper, normalParts) >= shortestPause)
                items.push_back({Kind::pause(length), piece});
    }
    std::stable_sort(items.begin(), items.end(), [](const CleanupItem& a, const CleanupItem& b) {
        return a.range.lower < b.range.lower;
    });
    return items;
}

CleanupItem::Removal CleanupItem::apply(std::vector<CleanupItem> items, EditList edits,
                                        const std::vector<CaptionCue>& cues, double duration) {
    std::stable_sort(items.begin(), items.end(), [](const CleanupItem& a, const CleanupItem& b) {
        return a.range.lower < b.range.lower;
    });
    for (const CleanupItem& item : items) {
        const double lo = item.range.lower;
        const double hi = item.range.upper;
        edits.split(lo, duration);
        edits.split(hi, duration);
        for (const EditList::Segment& segment : edits.segments(duration))
            if (!segment.isRemoved && segment.start >= lo - EditList::sameTime &&
                segment.end <= hi + EditList::sameTime)
                edits.toggleRemoved(segment.start, duration);
    }

    std::vector<ClosedRange> fillerRanges;
    for (const CleanupItem& item : items)
        if (item.isFiller()) fillerRanges.push_back(item.range);
    if (fillerRanges.empty() || cues.empty()) return {std::move(edits), cues};

    std::vector<CaptionCue> kept;
    for (const CaptionCue& cue : cues) {
        const std::vector<CaptionWord> timed = CaptionCue::timedWords(cue);
        std::vector<CaptionWord> remaining;
        for (const CaptionWord& word : timed)
            if (std::none_of(fillerRanges.begin(), fillerRanges.end(),
                             [&](const ClosedRange& r) { return liesInside(word.start, word.end, r); }))
                remaining.push_back(word);
        if (remaining.size() == timed.size()) {
            kept.push_back(cue);
            continue;
        }
        if (remaining.empty()) continue;
        remaining.front().spaceBefore = timed.front().spaceBefore;
        CaptionCue changed = cue;
        changed.text = CaptionCue::joinedText(remaining);
        std::vector<CaptionCue::Word> cueWords;
        for (const CaptionWord& word : remaining)
            cueWords.push_back(CaptionCue::Word::from(word));
        changed.words = std::move(cueWords);
        kept.push_back(std::move(changed));
    }
    return {std::move(edits), std::move(kept)};
}

} // namespace nembor
