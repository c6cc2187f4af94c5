#pragma once

// The styles of the flight with which a captured guide step lands; six of them also serve as
// cut transitions and five name an entrance. Stored as the case name, except flashArc, stored as
// "flash_arc"; a stored text that names no style reads as absent.

#include "platform/core/Json.h"

#include <QString>
#include <QtGlobal>

namespace nembor {

// Listed in declaration order.
enum class CaptureAnimationStyle {
    standard,
    shrink,
    flashArc,
    lift,
    trail,
    card,
    genie,
    polaroid,
    shatter,
    flip,
    shutter,
    hologram
};

constexpr auto jsonCases(std::type_identity<CaptureAnimationStyle>) {
    using S = CaptureAnimationStyle;
    return std::array{
        //: Capture animation style: the step shows at once
        JsonCase<S>{S::standard, "standard", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Standard")},
        //: Capture animation style
        JsonCase<S>{S::shrink, "shrink", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Shrink")},
        //: Capture animation style
        JsonCase<S>{S::flashArc, "flash_arc", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Flash and Arc")},
        //: Capture animation style, also an entrance
        JsonCase<S>{S::lift, "lift", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Lift")},
        //: Capture animation style
        JsonCase<S>{S::trail, "trail", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Trail")},
        //: Capture animation style, also an entrance
        JsonCase<S>{S::card, "card", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Card")},
        //: Capture animation style, also a transition at cuts
        JsonCase<S>{S::genie, "genie", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Genie")},
        //: Capture animation style, also a transition at cuts and an entrance
        JsonCase<S>{S::polaroid, "polaroid", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Polaroid")},
        //: Capture animation style, also a transition at cuts
        JsonCase<S>{S::shatter, "shatter", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Shatter")},
        //: Capture animation style, also a transition at cuts and an entrance
        JsonCase<S>{S::flip, "flip", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Flip")},
        //: Capture animation style, also a transition at cuts
        JsonCase<S>{S::shutter, "shutter", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Shutter")},
        //: Capture animation style, also a transition at cuts and an entrance
        JsonCase<S>{S::hologram, "hologram", QT_TRANSLATE_NOOP("CaptureAnimationStyle", "Hologram")}};
}

// Also the display name of the cut transitions of the same names.
inline QString title(CaptureAnimationStyle value) {
    return caseTitle(value, "CaptureAnimationStyle");
}

// Length of the flight in seconds; standard has none, the step shows at once.
constexpr double duration(CaptureAnimationStyle style) {
    using S = CaptureAnimationStyle;
    switch (style) {
    case S::standard:
        return 0;
    case S::shrink:
        return 0.55;
    case S::flashArc:
        return 0.75;
    case S::lift:
        return 0.8;
    case S::trail:
        return 0.6;
    case S::card:
        return 0.85;
    case S::genie:
        return 0.8;
    case S::polaroid:
        return 1.0;
    case S::shatter:
        return 0.95;
    case S::flip:
        return 0.85;
    case S::shutter:
        return 1.0;
    case S::hologram:
        return 1.2;
    }
    return 0;
}

} // namespace nembor
