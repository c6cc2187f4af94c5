#pragma once

// The forms a guide can be exported in; their stored names are the case names (the user default
// "guideExportFormat").

#include "platform/core/Json.h"

#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace nembor {

// Declaration order is the order the formats are offered in.
enum class GuideExportFormat { pdf, html, markdown };

constexpr auto jsonCases(std::type_identity<GuideExportFormat>) {
    using F = GuideExportFormat;
    return std::array{
        //: Guide export format
        JsonCase<F>{F::pdf, "pdf", QT_TRANSLATE_NOOP("GuideExportFormat", "PDF")},
        //: Guide export format: one HTML file with the pictures inside
        JsonCase<F>{F::html, "html", QT_TRANSLATE_NOOP("GuideExportFormat", "Web Page (HTML)")},

        //: Guide export format: a folder with a Markdown file and its pictures
        JsonCase<F>{F::markdown, "markdown", QT_TRANSLATE_NOOP("GuideExportFormat", "Markdown")}};
}

// The localized label of the format picker.
QString title(GuideExportFormat format);

// The stored name; nothing for any other text.
std::optional<GuideExportFormat> guideExportFormatNamed(const QString& name);

// The largest size of a prepared step picture in that format.
QSize largestStepPicture(GuideExportFormat format);

} // namespace nembor
