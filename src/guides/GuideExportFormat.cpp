#include "guides/GuideExportFormat.h"

#include <QCoreApplication>

namespace nembor {

QString title(GuideExportFormat format) {
    switch (format) {
    case GuideExportFormat::pdf:
        //: Guide export format
        return QCoreApplication::translate("GuideExportFormat", "PDF");
    case GuideExportFormat::html:
        //: Guide export format: one HTML file with the pictures inside
        return QCoreApplication::translate("GuideExportFormat", "Web Page (HTML)");
    case GuideExportFormat::markdown:
        //: Guide export format: a folder with a Markdown file and its pictures
        return QCoreApplication::translate("GuideExportFormat", "Markdown");
    }
    return {};
}

std::optional<GuideExportFormat> guideExportFormatNamed(const QString& name) {
    return jsonCaseNamed<GuideExportFormat>(name);
}

QSize largestStepPicture(GuideExportFormat format) {
    return format == GuideExportFormat::pdf ? QSize(1240, 1600) : QSize(1600, 2400);
}

} // namespace nembor
