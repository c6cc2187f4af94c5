#include "platform/core/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVariant>

namespace nembor {

JsonError JsonError::within(const QString& outer) const {
    JsonError e = *this;
    if (e.path.isEmpty())
        e.path = outer;
    else if (e.path.startsWith(QLatin1Char('[')))
        e.path = outer + e.path;
    else
        e.path = outer + QLatin1Char('.') + e.path;
    return e;
}

QDateTime wholeSecondUtc(const QDateTime& date) {
    if (!date.isValid()) return date;
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

QString dateToJsonText(const QDateTime& date) {
    return wholeSecondUtc(date).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> dateFromJsonText(const QString& text) {
    // Internet date-time to the whole second: a "Z" or a numeric offset, no fraction.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|z|[+-]\d{2}:\d{2})$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = m.captured(7);
    if (zone.size() == 6) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime utc(day, time, Qt::UTC);
    return utc.addSecs(-offsetSeconds);
}

QString uuidToJsonText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromJsonText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    return QUuid::fromString(text);
}

JsonObjectReader::JsonObjectReader(const QJsonValue& value) {
    if (value.isObject())
        object_ = value.toObject();
    else
        error_ = JsonError{{}, QStringLiteral("is not an object")};
}

bool JsonObjectReader::has(const char* key) const {
    const auto it = object_.constFind(QLatin1String(key));
    return it != object_.constEnd() && !it->isNull() && !it->isUndefined();
}

QByteArray packageJsonBytes(const QJsonValue& document) {
    // QJsonObject keeps its keys sorted, so the indented form lists them in sorted order.
    if (document.isArray()) return QJsonDocument(document.toArray()).toJson(QJsonDocument::Indented);
    return QJsonDocument(document.toObject()).toJson(QJsonDocument::Indented);
}

QByteArray compactJsonBytes(const QJsonValue& document) {
    if (document.isArray()) return QJsonDocument(document.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(document.toObject()).toJson(QJsonDocument::Compact);
}

JsonError jsonTooLargeError() {
    return JsonError{{}, QStringLiteral("is too large to read")};
}

JsonResult<QJsonValue> parseJson(const QByteArray& bytes) try {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(
            JsonError{{}, QStringLiteral("is not valid JSON: %1").arg(error.errorString())});
    if (doc.isArray()) return QJsonValue(doc.array());
    return QJsonValue(doc.object());
} catch (const std::bad_alloc&) {
    return std::unexpected(jsonTooLargeError());
}

} // namespace nembor
