#pragma once

// A point on a guide step's picture: fractions of the picture's width and height from its top-left
// corner, y downward. Not limited to 0-1.

#include "platform/core/Json.h"

#include <cstddef>
#include <functional>

namespace nembor {

struct GuidePoint {
    // How far past the picture a stored point may lie, in picture sizes either way; numbers read
    // beyond are brought back to it, so that no stored number becomes a pixel position out of range.
    static constexpr double farthest = 10;

    double x = 0;
    double y = 0;

    bool operator==(const GuidePoint&) const = default;
};

// "x" and "y", both required numbers, read into [-farthest, 1 + farthest].
QJsonValue toJson(const GuidePoint& p);
JsonResult<GuidePoint> fromJson(const QJsonValue& v, std::type_identity<GuidePoint>);

} // namespace nembor

template <> struct std::hash<nembor::GuidePoint> {
    std::size_t operator()(const nembor::GuidePoint& p) const noexcept {
        return std::hash<double>{}(p.x) * 31 ^ std::hash<double>{}(p.y);
    }
};
