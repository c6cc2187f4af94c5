#pragma once

// A stretch of source time during which the camera takes another arrangement in the frame.
// Stored in the project style's list of camera moments.

#include "platform/core/Json.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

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
    return std::array{
        //: Camera layout: the camera fills the frame
        JsonCase<L>{L::cameraOnly, "cameraOnly", QT_TRANSLATE_NOOP("CameraMoment", "Camera Only")},
        //: Camera layout: screen and camera next to each other
        JsonCase<L>{L::sideBySide, "sideBySide", QT_TRANSLATE_NOOP("CameraMoment", "Side by Side")},
        //: Camera layout: no camera
        JsonCase<L>{L::screenOnly, "screenOnly", QT_TRANSLATE_NOOP("CameraMoment", "Screen Only")}};
}

inline QString title(CameraMoment::Layout value) {
    return caseTitle(value, "CameraMoment");
}

// All four keys are written and all four are required when read.
constexpr auto jsonFields(std::type_identity<CameraMoment>) {
    return std::tuple{JsonField{"id", &CameraMoment::id}, JsonField{"layout", &CameraMoment::layout},
                      JsonField{"start", &CameraMoment::start}, JsonField{"end", &CameraMoment::end}};
}

inline QJsonValue toJson(const CameraMoment& m) {
    return fieldsToJson(m);
}

inline JsonResult<CameraMoment> fromJson(const QJsonValue& v, std::type_identity<CameraMoment>) {
    return fieldsFromJson<CameraMoment>(v);
}

} // namespace nembor
