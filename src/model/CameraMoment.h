#pragma once

// A stretch of source time during which the camera takes another arrangement in the frame.
// Stored in the project style's list of camera moments.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>
#include <QUuid>

namespace nembor {

struct CameraMoment {
    // Listed for pickers in declaration order.
    enum class Layout { cameraOnly, sideBySide, screenOnly };

    QUuid id;
    Layout layout = Layout::cameraOnly;
    double start = 0; // source seconds
    double end = 0;   // source seconds

    bool operator==(const CameraMoment&) const = default;
};

constexpr auto jsonCases(std::type_identity<CameraMoment::Layout>) {
    using L = CameraMoment::Layout;
    return std::array{JsonCase<L>{L::cameraOnly, "cameraOnly"}, JsonCase<L>{L::sideBySide, "sideBySide"},
                      JsonCase<L>{L::screenOnly, "screenOnly"}};
}

inline QString title(CameraMoment::Layout layout) {
    switch (layout) {
    case CameraMoment::Layout::cameraOnly:
        //: Camera layout: the camera fills the frame
        return QCoreApplication::translate("CameraMoment", "Camera Only");
    case CameraMoment::Layout::sideBySide:
        //: Camera layout: screen and camera next to each other
        return QCoreApplication::translate("CameraMoment", "Side by Side");
    case CameraMoment::Layout::screenOnly:
        //: Camera layout: no camera
        return QCoreApplication::translate("CameraMoment", "Screen Only");
    }
    return {};
}

// All four keys are written and all four are required when read.
inline QJsonValue toJson(const CameraMoment& m) {
    return JsonObjectWriter().set("id", m.id).set("layout", m.layout).set("start", m.start).set("end", m.end);
}

inline JsonResult<CameraMoment> fromJson(const QJsonValue& v, std::type_identity<CameraMoment>) {
    JsonObjectReader r(v);
    CameraMoment m;
    m.id = r.required<QUuid>("id");
    m.layout = r.required<CameraMoment::Layout>("layout");
    m.start = r.required<double>("start");
    m.end = r.required<double>("end");
    return r.result(std::move(m));
}

} // namespace nembor
