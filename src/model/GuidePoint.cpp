#include "model/GuidePoint.h"

namespace nembor {

QJsonValue toJson(const GuidePoint& p) {
    return JsonObjectWriter().set("x", p.x).set("y", p.y);
}

JsonResult<GuidePoint> fromJson(const QJsonValue& v, std::type_identity<GuidePoint>) {
    JsonObjectReader r(v);
    GuidePoint p;
    p.x = r.required<double>("x");
    p.y = r.required<double>("y");
    return r.result(std::move(p));
}

} // namespace nembor
