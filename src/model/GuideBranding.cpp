#include "model/GuideBranding.h"

namespace nembor {

QJsonValue toJson(const GuideBranding& b) {
    return JsonObjectWriter().set("logo", b.logo).set("accent", b.accent);
}

JsonResult<GuideBranding> fromJson(const QJsonValue& v, std::type_identity<GuideBranding>) {
    JsonObjectReader r(v);
    GuideBranding b;
    b.logo = r.optional<QString>("logo");
    b.accent = r.valueIfReadable<RGBA>("accent");
    return r.result(std::move(b));
}

} // namespace nembor
