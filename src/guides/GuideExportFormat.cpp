#include "guides/GuideExportFormat.h"

#include <QCoreApplication>

namespace nembor {

QString title(GuideExportFormat format) {
    return caseTitle(format, "GuideExportFormat");
}

std::optional<GuideExportFormat> guideExportFormatNamed(const QString& name) {
    return jsonCaseNamed<GuideExportFormat>(name);
}

QSize largestStepPicture(GuideExportFormat format) {
    return format == GuideExportFormat::pdf ? QSize(1240, 1600) : QSize(1600, 2400);
}

} // namespace nembor
