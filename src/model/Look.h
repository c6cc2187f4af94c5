#pragma once

// A look: a named project style that carries only appearance (background, frame, zoom feel,
// cursor, sounds, camera bubble, caption appearance, cut transition and font). Applying one
// changes how a project looks and leaves what it holds alone. Six looks are built in; the
// user's own are kept by the look library.
//
// Plain values and pure functions; the built-in list is made once and may be read by any thread.

#include "model/ProjectStyle.h"

#include "platform/core/Json.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace nembor {

struct Look {
    QUuid id; // fixed for the built-in looks, random for saved ones
    QString name;
    ProjectStyle style;

    bool operator==(const Look&) const = default;

    // The six built-in looks, in the order they are offered; names for the locale current when
    // the list was first made, identifiers fixed.
    static const std::vector<Look>& builtIn();

    // The project style with the look's appearance: background (never the look's own picture),
    // frame, zoom feel, cursor, click and typing sounds, voice, camera bubble, caption look,
    // transition, speed badge, font, and the placement of a logo both have. Content, volumes,
    // switches and export settings stay as in the project.
    static ProjectStyle apply(const ProjectStyle& project, const ProjectStyle& look);
};

// "id", "name" and "style" are all required; the style reads as a project style does.
QJsonValue toJson(const Look& look);
JsonResult<Look> fromJson(const QJsonValue& json, std::type_identity<Look>);

} // namespace nembor
