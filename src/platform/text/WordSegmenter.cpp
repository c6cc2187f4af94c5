#include "platform/text/WordSegmenter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace nembor {

namespace {

// ICU iterators are not thread-safe and are costly to make: one per thread, made on first use.
icu::BreakIterator* threadWordIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

} // namespace

std::vector<TextRange> WordSegmenter::words(QStringView text) {
    std::vector<TextRange> out;
    if (text.isEmpty() || text.size() > qsizetype(INT32_MAX)) return out;
    icu::BreakIterator* it = threadWordIterator();
    if (!it) return out;
    // The iterator keeps a reference to the string, which aliases the caller's text for this call.
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    it->setText(alias);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        // Segments of white space and punctuation carry the "none" status; everything above is a word.
        if (it->getRuleStatus() >= UBRK_WORD_NONE_LIMIT) out.push_back(TextRange{start, end - start});
    }
    // Drop the reference to the caller's text before it goes away.
    it->setText(icu::UnicodeString());
    return out;
}

} // namespace nembor
