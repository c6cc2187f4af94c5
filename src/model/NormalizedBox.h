#pragma once

// A rectangle in fractions of a frame or captured area: x and y are the top-left corner (y
// measured downward), width and height fractions of the frame's width and height. Not clamped.
//
// Header-only, because stored records of the project model hold it and the model does not link
// this library. Plain value; any thread.

#include "platform/core/Json.h"

#include <QPointF>

#include <algorithm>

namespace nembor {

struct NormalizedBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const NormalizedBox&) const = default;

    // The box spanned by two points, kept inside the frame.
    static NormalizedBox spanning(QPointF a, QPointF b) {
        const double left = std::max(std::min(a.x(), b.x()), 0.0);
        const double top = std::max(std::min(a.y(), b.y()), 0.0);
        return NormalizedBox{left, top, std::min(std::max(a.x(), b.x()), 1.0) - left,
                             std::min(std::max(a.y(), b.y()), 1.0) - top};
    }
};

inline QJsonValue toJson(const NormalizedBox& b) {
    return JsonObjectWriter().set("x", b.x).set("y", b.y).set("width", b.width).set("height", b.height);
}

// All four numbers are required.
inline JsonResult<NormalizedBox> fromJson(const QJsonValue& v, std::type_identity<NormalizedBox>) {
    JsonObjectReader r(v);
    NormalizedBox b;
    b.x = r.required<double>("x");
    b.y = r.required<double>("y");
    b.width = r.required<double>("width");
    b.height = r.required<double>("height");
    return r.result(std::move(b));
}

} // namespace nembor
