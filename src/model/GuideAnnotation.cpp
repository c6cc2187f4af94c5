#include "model/GuideAnnotation.h"

#include <algorithm>

namespace nembor {

GuideAnnotation GuideAnnotation::clickRing(double x, double y, int pixelWidth, int pixelHeight) {
    const double w = std::max(pixelWidth, 1);
    const double h = std::max(pixelHeight, 1);
    const double diameter = std::max(0.045 * std::min(double(pixelWidth), double(pixelHeight)), 40.0);
    const double hw = diameter / 2 / w;
    const double hh = diameter / 2 / h;
    return GuideAnnotation{QUuid::createUuid(), Kind::click, {x - hw, y - hh}, {x + hw, y + hh}};
}

QJsonValue toJson(const GuideAnnotation& a) {
    return JsonObjectWriter().set("id", a.id).set("kind", a.kind).set("start", a.start).set("end", a.end);
}

JsonResult<GuideAnnotation> fromJson(const QJsonValue& v, std::type_identity<GuideAnnotation>) {
    JsonObjectReader r(v);
    GuideAnnotation a;
    a.id = r.optional<QUuid>("id").value_or(QUuid::createUuid());
    a.kind = r.required<GuideAnnotation::Kind>("kind");
    a.start = r.required<GuidePoint>("start");
    a.end = r.required<GuidePoint>("end");
    return r.result(std::move(a));
}

} // namespace nembor
