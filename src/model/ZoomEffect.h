#pragma once

// The effect that accompanies zooms, stored in the project style as its case name.

#include "platform/core/Json.h"

#include <QString>
#include <QtGlobal>

namespace nembor {

// Listed for pickers in declaration order.
enum class ZoomEffect { none, tilt, spring, swing, drift, spotlight };

constexpr auto jsonCases(std::type_identity<ZoomEffect>) {
    return std::array{
        //: Zoom effect
        JsonCase<ZoomEffect>{ZoomEffect::none, "none", QT_TRANSLATE_NOOP("ZoomEffect", "None"),
                             //: Help text of a zoom effect
                             QT_TRANSLATE_NOOP("ZoomEffect", "Zooms go straight in and out.")},
        //: Zoom effect
        JsonCase<ZoomEffect>{
            ZoomEffect::tilt, "tilt", QT_TRANSLATE_NOOP("ZoomEffect", "3D Tilt"),
            //: Help text of a zoom effect
            QT_TRANSLATE_NOOP("ZoomEffect", "The screen turns in 3D toward where you clicked.")},
        //: Zoom effect
        JsonCase<ZoomEffect>{
            ZoomEffect::spring, "spring", QT_TRANSLATE_NOOP("ZoomEffect", "Spring"),
            //: Help text of a zoom effect
            QT_TRANSLATE_NOOP("ZoomEffect", "Zooms go a little too far and settle back, with a bounce.")},
        //: Zoom effect
        JsonCase<ZoomEffect>{
            ZoomEffect::swing, "swing", QT_TRANSLATE_NOOP("ZoomEffect", "Swing"),
            //: Help text of a zoom effect
            QT_TRANSLATE_NOOP("ZoomEffect", "The screen leans to the side while the camera moves.")},
        //: Zoom effect
        JsonCase<ZoomEffect>{
            ZoomEffect::drift, "drift", QT_TRANSLATE_NOOP("ZoomEffect", "Drift"),
            //: Help text of a zoom effect
            QT_TRANSLATE_NOOP("ZoomEffect", "While zoomed in, the camera keeps moving closer, slowly.")},
        //: Zoom effect
        JsonCase<ZoomEffect>{
            ZoomEffect::spotlight, "spotlight", QT_TRANSLATE_NOOP("ZoomEffect", "Spotlight"),
            //: Help text of a zoom effect
            QT_TRANSLATE_NOOP("ZoomEffect", "The rest of the picture dims around where you clicked.")}};
}

inline QString title(ZoomEffect value) {
    return caseTitle(value, "ZoomEffect");
}

// One sentence that says what the effect does.
inline QString detail(ZoomEffect value) {
    return caseHelp(value, "ZoomEffect");
}

} // namespace nembor
