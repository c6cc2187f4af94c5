#pragma once

// What shows behind the person in the camera picture; stored in the project style as its case
// name.

#include "platform/core/Json.h"

#include <QString>
#include <QtGlobal>

namespace nembor {

// Listed for pickers in declaration order.
enum class CameraBackground { original, blur, studio };

constexpr auto jsonCases(std::type_identity<CameraBackground>) {
    return std::array{//: Camera background: as recorded
                      JsonCase<CameraBackground>{CameraBackground::original, "original",
                                                 QT_TRANSLATE_NOOP("CameraBackground", "Original")},
                      //: Camera background: blurred
                      JsonCase<CameraBackground>{CameraBackground::blur, "blur",
                                                 QT_TRANSLATE_NOOP("CameraBackground", "Blur")},
                      //: Camera background: the project's background
                      JsonCase<CameraBackground>{CameraBackground::studio, "studio",
                                                 QT_TRANSLATE_NOOP("CameraBackground", "Studio")}};
}

inline QString title(CameraBackground value) {
    return caseTitle(value, "CameraBackground");
}

} // namespace nembor
