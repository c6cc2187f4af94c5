#pragma once

// What shows behind the person in the camera picture; stored in the project style as its case
// name.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>

namespace nembor {

// Listed for pickers in declaration order.
enum class CameraBackground { original, blur, studio };

constexpr auto jsonCases(std::type_identity<CameraBackground>) {
    return std::array{JsonCase<CameraBackground>{CameraBackground::original, "original"},
                      JsonCase<CameraBackground>{CameraBackground::blur, "blur"},
                      JsonCase<CameraBackground>{CameraBackground::studio, "studio"}};
}

inline QString title(CameraBackground background) {
    switch (background) {
    case CameraBackground::original:
        //: Camera background: as recorded
        return QCoreApplication::translate("CameraBackground", "Original");
    case CameraBackground::blur:
        //: Camera background: blurred
        return QCoreApplication::translate("CameraBackground", "Blur");
    case CameraBackground::studio:
        //: Camera background: the project's background
        return QCoreApplication::translate("CameraBackground", "Studio");
    }
    return {};
}

} // namespace nembor
