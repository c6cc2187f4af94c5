#pragma once

// A rectangle on a guide step's picture: its top-left corner and size in fractions of the
// picture, y downward.

#include "model/GuidePoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace nembor {

struct GuideRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const GuideRect&) const = default;

    // The rectangle that two opposite corners span, in either order.
    static GuideRect spanning(GuidePoint a, GuidePoint b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
    }
};

// "x", "y", "width" and "height", all required numbers.
QJsonValue toJson(const GuideRect& r);
JsonResult<GuideRect> fromJson(const QJsonValue& v, std::type_identity<GuideRect>);

} // namespace nembor

template <> struct std::hash<nembor::GuideRect> {
    std::size_t operator()(const nembor::GuideRect& r) const noexcept {
        std::size_t h = 0;
        for (double v : {r.x, r.y, r.width, r.height})
            h = h * 31 ^ std::hash<double>{}(v);
        return h;
    }
};
