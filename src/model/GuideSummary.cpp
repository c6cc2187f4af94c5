#include "model/GuideSummary.h"

#include <QCoreApplication>

namespace nembor {

QString guideDisplayTitle(const QString& title) {
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    //: Shown for a guide whose title is empty
    return QCoreApplication::translate("Guide", "Untitled Guide");
}

QString GuideHeader::displayTitle() const {
    return guideDisplayTitle(title);
}

JsonResult<GuideHeader> GuideHeader::decode(const QByteArray& bytes) {
    auto document = parseJson(bytes);
    if (!document) return std::unexpected(document.error());
    if (!document->isObject()) return std::unexpected(jsonTypeError("an object"));
    JsonObjectReader reader(*document);
    GuideHeader header;
    header.title = reader.required<QString>("title");
    header.created = reader.required<QDateTime>("created");
    if (reader.ok()) {
        const QJsonValue steps = reader.raw("steps");
        if (!steps.isArray())
            return std::unexpected(JsonError{QStringLiteral("steps"), steps.isUndefined() || steps.isNull()
                                                                          ? QStringLiteral("is missing")
                                                                          : QStringLiteral("is not a list")});
        header.stepCount = steps.toArray().size();
    }
    return reader.result(std::move(header));
}

} // namespace nembor
