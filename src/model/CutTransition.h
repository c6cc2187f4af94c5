#pragma once

// The transition played wherever a part of the recording was cut out; stored in the project
// style as its case name. A text that names no case does not read.

#include "model/CaptureAnimationStyle.h"

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>

namespace nembor {

// Declaration order is the order choices are offered in (allCases<CutTransition>()).
// The last six play the capture animation style of the same name over the whole frame.
enum class CutTransition { none, fade, zoom, slide, flip, shatter, shutter, genie, polaroid, hologram };

constexpr auto jsonCases(std::type_identity<CutTransition>) {
    using T = CutTransition;
    return std::array{JsonCase<T>{T::none, "none"},         JsonCase<T>{T::fade, "fade"},
                      JsonCase<T>{T::zoom, "zoom"},         JsonCase<T>{T::slide, "slide"},
                      JsonCase<T>{T::flip, "flip"},         JsonCase<T>{T::shatter, "shatter"},
                      JsonCase<T>{T::shutter, "shutter"},   JsonCase<T>{T::genie, "genie"},
                      JsonCase<T>{T::polaroid, "polaroid"}, JsonCase<T>{T::hologram, "hologram"}};
}

// The capture animation style a transition plays, for the six that play one.
constexpr std::optional<CaptureAnimationStyle> captureAnimationStyle(CutTransition transition) {
    using T = CutTransition;
    using S = CaptureAnimationStyle;
    switch (transition) {
    case T::none:
    case T::fade:
    case T::zoom:
    case T::slide:
        return std::nullopt;
    case T::flip:
        return S::flip;
    case T::shatter:
        return S::shatter;
    case T::shutter:
        return S::shutter;
    case T::genie:
        return S::genie;
    case T::polaroid:
        return S::polaroid;
    case T::hologram:
        return S::hologram;
    }
    return std::nullopt;
}

// The display name; the six capture-style transitions share the capture style's own title, so
// each word is translated once for both uses.
inline QString title(CutTransition transition) {
    if (const auto style = captureAnimationStyle(transition)) return title(*style);
    switch (transition) {
    case CutTransition::none:
        //: Transition at cuts: a plain cut
        return QCoreApplication::translate("CutTransition", "None");
    case CutTransition::fade:
        //: Transition at cuts: a cross-dissolve
        return QCoreApplication::translate("CutTransition", "Fade");
    case CutTransition::zoom:
        //: Transition at cuts: a zoom through the cut
        return QCoreApplication::translate("CutTransition", "Zoom");
    case CutTransition::slide:
        //: Transition at cuts: the next part pushes the previous one sideways
        return QCoreApplication::translate("CutTransition", "Slide");
    default:
        return {};
    }
}

} // namespace nembor
