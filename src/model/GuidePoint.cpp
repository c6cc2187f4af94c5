#include "model/GuidePoint.h"

#include <algorithm>
#include <cmath>

namespace nembor {

QJsonValue toJson(const GuidePoint& p) {
    return JsonObjectWriter().set("x", p.x).set("y", p.y);
}

JsonResult<GuidePoint> fromJson(const QJsonValue& v, std::type_identity<GuidePoint>) {
    JsonObjectReader r(v);
    GuidePoint p;
    const auto bounded = [](double n) {
        return std::isnan(n) ? 0.0 : std::clamp(n, -GuidePoint::farthest, 1 + GuidePoint::farthest);
    };
    p.x = bounded(r.required<double>("x"));
    p.y = bounded(r.required<double>("y"));
    return r.result(std::move(p));
}

} // namespace nembor
