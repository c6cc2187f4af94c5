#pragma once

// The four looks of captions, stored as their case names. Each has a title and a help text.

#include "platform/core/Json.h"

#include <QString>

#include <array>

namespace nembor {

enum class CaptionStyle { classic, highlight, wordByWord, bold };

constexpr auto jsonCases(std::type_identity<CaptionStyle>) {
    using S = CaptionStyle;
    return std::array{
        //: Caption style
        JsonCase<S>{S::classic, "classic", QT_TRANSLATE_NOOP("CaptionStyle", "Classic"),
                    //: Help text of the caption style Classic
                    QT_TRANSLATE_NOOP("CaptionStyle", "White on a dark panel.")},
        //: Caption style: the word being said is coloured
        JsonCase<S>{S::highlight, "highlight", QT_TRANSLATE_NOOP("CaptionStyle", "Highlight"),
                    //: Help text of the caption style Highlight
                    QT_TRANSLATE_NOOP("CaptionStyle", "The word being said lights up."),
                    "highlight.caption.style"},
        //: Caption style: words appear as they are said
        JsonCase<S>{S::wordByWord, "wordByWord", QT_TRANSLATE_NOOP("CaptionStyle", "Word by Word"),
                    //: Help text of the caption style Word by Word
                    QT_TRANSLATE_NOOP("CaptionStyle", "Words appear as they are said.")},
        //: Caption style: large bold letters, as in Shorts and Reels
        JsonCase<S>{S::bold, "bold", QT_TRANSLATE_NOOP("CaptionStyle", "Bold"),
                    //: Help text of the caption style Bold
                    QT_TRANSLATE_NOOP(
                        "CaptionStyle",
                        "Large bold letters with the word being said in colour, as in Shorts and Reels.")}};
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
