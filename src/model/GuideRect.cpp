#include "model/GuideRect.h"

namespace nembor {

QJsonValue toJson(const GuideRect& rect) {
    return JsonObjectWriter()
        .set("x", rect.x)
        .set("y", rect.y)
        .set("width", rect.width)
        .set("height", rect.height);
}

JsonResult<GuideRect> fromJson(const QJsonValue& v, std::type_identity<GuideRect>) {
    JsonObjectReader r(v);
    GuideRect rect;
    rect.x = r.required<double>("x");
    rect.y = r.required<double>("y");
    rect.width = r.required<double>("width");
    rect.height = r.required<double>("height");
    return r.result(std::move(rect));
}

} // namespace nembor
