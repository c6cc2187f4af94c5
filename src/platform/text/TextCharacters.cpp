#include "platform/text/TextCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace nembor {

namespace {

icu::BreakIterator* threadCharacterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

} // namespace

std::vector<TextRange> characterRanges(QStringView text) {
    std::vector<TextRange> out;
    if (text.isEmpty() || text.size() > qsizetype(INT32_MAX)) return out;
    icu::BreakIterator* it = threadCharacterIterator();
    if (!it) {
        // Without ICU's rules every code unit stands for itself.
        for (qsizetype i = 0; i < text.size(); ++i)
            out.push_back(TextRange{i, 1});
        return out;
    }
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    it->setText(alias);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.push_back(TextRange{start, end - start});
    it->setText(icu::UnicodeString());
    return out;
}

qsizetype characterCount(QStringView text) {
    return qsizetype(characterRanges(text).size());
}

bool isWhitespaceOrNewline(char32_t scalar) {
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85) return true;
    const int8_t type = u_charType(UChar32(scalar));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

QStringView trimmedWhitespace(QStringView text) {
    // Every white-space scalar lies in the basic plane, so code units can be tested one by one;
    // a surrogate never counts as white space.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text[begin].isSurrogate() && isWhitespaceOrNewline(text[begin].unicode()))
        ++begin;
    while (end > begin && !text[end - 1].isSurrogate() && isWhitespaceOrNewline(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

char32_t firstScalar(QStringView text) {
    if (text.isEmpty()) return 0;
    const QChar first = text.front();
    if (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[1]);
    return first.unicode();
}

} // namespace nembor
