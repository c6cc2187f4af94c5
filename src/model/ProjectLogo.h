#pragma once

// A logo laid over a project's video, and optionally over its intro and outro cards: which
// picture file of the package it is, and where, how large and how opaque it is drawn.

#include "model/TextPlacement.h"

#include "platform/core/Json.h"

#include <QString>

#include <optional>

namespace nembor {

struct ProjectLogo {
    // The defaults are the placement of a logo put on a project that had none.
    QString file; // file name of the picture inside the project package
    TextHorizontal horizontal = TextHorizontal::trailing;
    TextVertical vertical = TextVertical::top;
    double size = 0.08;    // fraction of the output frame's shorter side
    double opacity = 0.85; // 0-1
    bool onCards = true;

    bool operator==(const ProjectLogo&) const = default;

    // The picture's path inside the package folder, or absent when `file` is not one plain file
    // name (a stored name that would reach outside the package is never followed).
    std::optional<QString> locationIn(const QString& packageFolder) const;
};

// All six keys are always written and all six are required when read.
QJsonValue toJson(const ProjectLogo& logo);
JsonResult<ProjectLogo> fromJson(const QJsonValue& v, std::type_identity<ProjectLogo>);

} // namespace nembor
