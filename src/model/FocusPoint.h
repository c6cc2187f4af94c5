#pragma once

// A point of the picture in fractions of the frame: x from the left edge, y from the top edge
// (y downward). Not clamped.

#include "platform/core/Json.h"

namespace nembor {

struct FocusPoint {
    double x = 0.5;
    double y = 0.5;

    bool operator==(const FocusPoint&) const = default;

    // Keyframe blending: x and y move linearly and separately.
    static FocusPoint interpolate(const FocusPoint& from, const FocusPoint& to, double fraction) {
        return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
    }
};

// "x" and "y" are always written and both required when read.
inline void writeFocusPointKeys(JsonObjectWriter& w, const FocusPoint& p) {
    w.set("x", p.x).set("y", p.y);
}
inline FocusPoint readFocusPointKeys(JsonObjectReader& r) {
    FocusPoint p;
    p.x = r.required<double>("x");
    p.y = r.required<double>("y");
    return p;
}

inline QJsonValue toJson(const FocusPoint& p) {
    JsonObjectWriter w;
    writeFocusPointKeys(w, p);
    return w;
}

inline JsonResult<FocusPoint> fromJson(const QJsonValue& v, std::type_identity<FocusPoint>) {
    JsonObjectReader r(v);
    FocusPoint p = readFocusPointKeys(r);
    return r.result(std::move(p));
}

} // namespace nembor
