#pragma once

// The styles of the flight with which a captured guide step lands; six of them also serve as
// cut transitions and five name an entrance. Stored as the case name, except flashArc, stored as
// "flash_arc"; a stored text that names no style reads as absent.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>

namespace nembor {

// Listed in declaration order.
enum class CaptureAnimationStyle { standard, shrink, flashArc, lift, trail, card, genie, polaroid, shatter, flip, shutter, hologram };

constexpr auto jsonCases(std::type_identity<CaptureAnimationStyle>) {
    using S = CaptureAnimationStyle;
    return std::array{JsonCase<S>{S::standard, "standard"}, JsonCase<S>{S::shrink, "shrink"},
                      JsonCase<S>{S::flashArc, "flash_arc"}, JsonCase<S>{S::lift, "lift"},
                      JsonCase<S>{S::trail, "trail"},       JsonCase<S>{S::card, "card"},
                      JsonCase<S>{S::genie, "genie"},       JsonCase<S>{S::polaroid, "polaroid"},
                      JsonCase<S>{S::shatter, "shatter"},   JsonCase<S>{S::flip, "flip"},
                      JsonCase<S>{S::shutter, "shutter"},   JsonCase<S>{S::hologram, "hologram"}};
}

// Also the display name of the cut transitions of the same names.
inline QString title(CaptureAnimationStyle style) {
    using S = CaptureAnimationStyle;
    switch (style) {
    case S::standard:
        //: Capture animation style: the step shows at once
        return QCoreApplication::translate("CaptureAnimationStyle", "Standard");
    case S::shrink:
        //: Capture animation style
        return QCoreApplication::translate("CaptureAnimationStyle", "Shrink");
    case S::flashArc:
        //: Capture animation style
        return QCoreApplication::translate("CaptureAnimationStyle", "Flash and Arc");
    case S::lift:
        //: Capture animation style, also an entrance
        return QCoreApplication::translate("CaptureAnimationStyle", "Lift");
    case S::trail:
        //: Capture animation style
        return QCoreApplication::translate("CaptureAnimationStyle", "Trail");
    case S::card:
        //: Capture animation style, also an entrance
        return QCoreApplication::translate("CaptureAnimationStyle", "Card");
    case S::genie:
        //: Capture animation style, also a transition at cuts
        return QCoreApplication::translate("CaptureAnimationStyle", "Genie");
    case S::polaroid:
        //: Capture animation style, also a transition at cuts and an entrance
        return QCoreApplication::translate("CaptureAnimationStyle", "Polaroid");
    case S::shatter:
        //: Capture animation style, also a transition at cuts
        return QCoreApplication::translate("CaptureAnimationStyle", "Shatter");
    case S::flip:
        //: Capture animation style, also a transition at cuts and an entrance
        return QCoreApplication::translate("CaptureAnimationStyle", "Flip");
    case S::shutter:
        //: Capture animation style, also a transition at cuts
        return QCoreApplication::translate("CaptureAnimationStyle", "Shutter");
    case S::hologram:
        //: Capture animation style, also a transition at cuts and an entrance
        return QCoreApplication::translate("CaptureAnimationStyle", "Hologram");
    }
    return {};
}

// Length of the flight in seconds; standard has none, the step shows at once.
constexpr double duration(CaptureAnimationStyle style) {
    using S = CaptureAnimationStyle;
    switch (style) {
    case S::standard: return 0;
    case S::shrink: return 0.55;
    case S::flashArc: return 0.75;
    case S::lift: return 0.8;
    case S::trail: return 0.6;
    case S::card: return 0.85;
    case S::genie: return 0.8;
    case S::polaroid: return 1.0;
    case S::shatter: return 0.95;
    case S::flip: return 0.85;
    case S::shutter: return 1.0;
    case S::hologram: return 1.2;
    }
    return 0;
}

} // namespace nembor
