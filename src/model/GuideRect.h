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

    // The part of the rectangle on the picture (its edges brought into 0-1); what shows of the
    // picture through it is unchanged, and a rectangle beside the picture becomes empty.
    GuideRect onPicture() const {
        if (x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= 1 && y + height <= 1) return *this;
        const auto inside = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
        const double left = inside(std::min(x, x + width)), right = inside(std::max(x, x + width));
        const double top = inside(std::min(y, y + height)), bottom = inside(std::max(y, y + height));
        return {left, top, right - left, bottom - top};
    }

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
