#include "model/ProjectLogo.h"

#include "platform/core/Files.h"

#include <QDir>

namespace nembor {

std::optional<QString> ProjectLogo::locationIn(const QString& packageFolder) const {
    if (!isPlainFileName(file)) return std::nullopt;
    return QDir(packageFolder).filePath(file);
}

QJsonValue toJson(const ProjectLogo& logo) {
    return JsonObjectWriter()
        .set("file", logo.file)
        .set("horizontal", logo.horizontal)
        .set("vertical", logo.vertical)
        .set("size", logo.size)
        .set("opacity", logo.opacity)
        .set("onCards", logo.onCards);
}

JsonResult<ProjectLogo> fromJson(const QJsonValue& v, std::type_identity<ProjectLogo>) {
    JsonObjectReader r(v);
    ProjectLogo logo;
    logo.file = r.required<QString>("file");
    logo.horizontal = r.required<TextHorizontal>("horizontal");
    logo.vertical = r.required<TextVertical>("vertical");
    logo.size = r.required<double>("size");
    logo.opacity = r.required<double>("opacity");
    logo.onCards = r.required<bool>("onCards");
    return r.result(std::move(logo));
}

} // namespace nembor
