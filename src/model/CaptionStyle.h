#pragma once

// The four looks of captions, stored as their case names. Each has a title and a help text.

#include "platform/core/Json.h"

#include <QString>

#include <array>

namespace nembor {

enum class CaptionStyle { classic, highlight, wordByWord, bold };

constexpr auto jsonCases(std::type_identity<CaptionStyle>) {
    return std::array{JsonCase<CaptionStyle>{CaptionStyle::classic, "classic"},
                      JsonCase<CaptionStyle>{CaptionStyle::highlight, "highlight"},
                      JsonCase<CaptionStyle>{CaptionStyle::wordByWord, "wordByWord"},
                      JsonCase<CaptionStyle>{CaptionStyle::bold, "bold"}};
}

// Every case, in order.
constexpr std::array<CaptionStyle, 4> allCaptionStyles() {
    return {CaptionStyle::classic, CaptionStyle::highlight, CaptionStyle::wordByWord, CaptionStyle::bold};
}

// The styles that colour the word being said (the inspector then offers the highlight colour).
constexpr bool captionStyleHighlightsWord(CaptionStyle style) {
    return style == CaptionStyle::highlight || style == CaptionStyle::bold;
}

// The localized title and help text of a style. Defined in the speech library.
QString captionStyleTitle(CaptionStyle style);
QString captionStyleHelp(CaptionStyle style);

} // namespace nembor
