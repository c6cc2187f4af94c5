#pragma once

// User-perceived characters (extended grapheme clusters) and the white-space-and-newline set.
// Plain functions on values; any thread may call them.

#include "platform/text/WordSegmenter.h"

#include <QStringView>

#include <vector>

namespace nembor {

// The characters of the text as a reader sees them, in UTF-16 code units, in order. A letter with
// combining marks, an emoji with modifiers and a carriage return followed by a line feed are one each.
std::vector<TextRange> characterRanges(QStringView text);
qsizetype characterCount(QStringView text);

// White space and line breaks: the space separators (category Zs), the line and paragraph
// separators, tab, line feed, vertical tab, form feed, carriage return and next line (U+0085).
bool isWhitespaceOrNewline(char32_t scalar);
// The text without white space and line breaks at either end.
QStringView trimmedWhitespace(QStringView text);

// The first Unicode scalar of a stretch of text (a lone surrogate stands for itself); 0 when empty.
char32_t firstScalar(QStringView text);

} // namespace nembor
