#pragma once

// A point on a guide step's picture: fractions of the picture's width and height from its top-left
// corner, y downward. Not limited to 0-1.

#include "platform/core/Json.h"

#include <cstddef>
#include <functional>

namespace nembor {

struct GuidePoint {
    double x = 0;
    double y = 0;

    bool operator==(const GuidePoint&) const = default;
};

// "x" and "y", both required numbers.
QJsonValue toJson(const GuidePoint& p);
JsonResult<GuidePoint> fromJson(const QJsonValue& v, std::type_identity<GuidePoint>);

} // namespace nembor

template <> struct std::hash<nembor::GuidePoint> {
    std::size_t operator()(const nembor::GuidePoint& p) const noexcept {
        return std::hash<double>{}(p.x) * 31 ^ std::hash<double>{}(p.y);
    }
};
