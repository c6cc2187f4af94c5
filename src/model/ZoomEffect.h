#pragma once

// The effect that accompanies zooms, stored in the project style as its case name.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>

namespace nembor {

// Listed for pickers in declaration order.
enum class ZoomEffect { none, tilt, spring, swing, drift, spotlight };

constexpr auto jsonCases(std::type_identity<ZoomEffect>) {
    return std::array{JsonCase<ZoomEffect>{ZoomEffect::none, "none"},
                      JsonCase<ZoomEffect>{ZoomEffect::tilt, "tilt"},
                      JsonCase<ZoomEffect>{ZoomEffect::spring, "spring"},
                      JsonCase<ZoomEffect>{ZoomEffect::swing, "swing"},
                      JsonCase<ZoomEffect>{ZoomEffect::drift, "drift"},
                      JsonCase<ZoomEffect>{ZoomEffect::spotlight, "spotlight"}};
}

inline QString title(ZoomEffect effect) {
    switch (effect) {
    case ZoomEffect::none:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "None");
    case ZoomEffect::tilt:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "3D Tilt");
    case ZoomEffect::spring:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "Spring");
    case ZoomEffect::swing:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "Swing");
    case ZoomEffect::drift:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "Drift");
    case ZoomEffect::spotlight:
        //: Zoom effect
        return QCoreApplication::translate("ZoomEffect", "Spotlight");
    }
    return {};
}

// One sentence that says what the effect does.
inline QString detail(ZoomEffect effect) {
    switch (effect) {
    case ZoomEffect::none:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "Zooms go straight in and out.");
    case ZoomEffect::tilt:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "The screen turns in 3D toward where you clicked.");
    case ZoomEffect::spring:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "Zooms go a little too far and settle back, with a bounce.");
    case ZoomEffect::swing:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "The screen leans to the side while the camera moves.");
    case ZoomEffect::drift:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "While zoomed in, the camera keeps moving closer, slowly.");
    case ZoomEffect::spotlight:
        //: Help text of a zoom effect
        return QCoreApplication::translate("ZoomEffect", "The rest of the picture dims around where you clicked.");
    }
    return {};
}

} // namespace nembor
