#pragma once

// The outline of the camera bubble: a circle, a square or a 16:9 rectangle.

#include "platform/core/Json.h"

#include <QString>

namespace nembor {

enum class CameraShape { circle, square, wide };

constexpr auto jsonCases(std::type_identity<CameraShape>) {
    return std::array{JsonCase<CameraShape>{CameraShape::circle, "circle"},
                      JsonCase<CameraShape>{CameraShape::square, "square"},
                      JsonCase<CameraShape>{CameraShape::wide, "wide"}};
}

// The shape's name for the current locale.
QString label(CameraShape shape);

} // namespace nembor
