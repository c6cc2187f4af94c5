#pragma once

// A prepared guide as one self-contained HTML5 page: pictures embedded as PNG data, the style
// sheet inline, and a content security policy that lets the page load nothing else. Follows the
// reader's light or dark appearance and prints one step per unbroken block.
//
// Pure; any thread.

#include "guides/PreparedGuide.h"

#include <QString>

namespace nembor {

// The whole page; never fails.
QString guideHTML(const PreparedGuide& prepared);

// The text with & < > " ' written as character references.
QString escapeHTML(const QString& text);

// The paragraphs of a text as "p" elements, one per line, line feeds inside a paragraph as
// "<br>"; with a class name when one is given.
QString htmlParagraphs(const QString& text, const QString& className = {});

// "#RRGGBB" of a colour, components limited to 0-1; alpha is not used.
QString htmlColor(const RGBA& color);

} // namespace nembor
