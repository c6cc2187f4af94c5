#include "settings/SettingsSyncFile.h"

#include "platform/core/AppEnvironment.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace nembor::SettingsSyncFile {

namespace {

// Every edition that writes into "system_settings"; this one's own name is kSystemName.
constexpr std::array<const char*, 3> systemNames{"linux", "mac", "windows"};

QJsonObject objectUnder(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    return v.isObject() ? v.toObject() : QJsonObject{};
}

std::optional<QDateTime> parseInternetDate(const QString& text, bool allowFraction) {
    static const QRegularExpression whole(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(Z|z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression fraction(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})\.(\d{1,9})(Z|z|[+-]\d{2}:\d{2})$)"));
    const auto m = (allowFraction ? fraction : whole).match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    int milliseconds = 0;
    if (allowFraction) milliseconds = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QString zone = m.captured(allowFraction ? 8 : 7);
    int offsetSeconds = 0;
    if (zone.size() == 6) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime date(day, time.addMSecs(milliseconds), Qt::UTC);
    return date.addSecs(-offsetSeconds);
}

QDateTime cutToSecond(const QDateTime& date) {
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QString folderURL(const QString& chosenFolder) {
    return QDir(chosenFolder).filePath(QString::fromLatin1(folderName));
}

QString url(const QString& chosenFolder, const QString& appID) {
    return QDir(folderURL(chosenFolder)).filePath(appID + QStringLiteral(".json"));
}

std::optional<QDateTime> parseModified(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (auto date = parseInternetDate(text, false)) return date;
    return parseInternetDate(text, true);
}

std::expected<Contents, ReadError> read(const QByteArray& bytes, const QString& appID) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(ReadError::unreadable);
    Contents contents;
    contents.root = document.object();

    const QJsonValue app = contents.root.value(QStringLiteral("app"));
    if (app.isString() && app.toString() != appID) return std::unexpected(ReadError::otherApp);

    const QJsonValue format = contents.root.value(QStringLiteral("format"));
    if (format.isDouble()) {
        const double f = format.toDouble();
        if (std::isfinite(f) && std::trunc(f) == f && f > currentFormat)
            return std::unexpected(ReadError::newerFormat);
    }

    contents.modified = parseModified(contents.root.value(QStringLiteral("modified")));
    return contents;
}

QDateTime chooseModified(const QDateTime& now, const std::optional<QDateTime>& previous) {
    QDateTime chosen = cutToSecond(now);
    if (previous && previous->isValid()) {
        const QDateTime before = cutToSecond(*previous);
        if (before >= chosen) chosen = before.addSecs(1);
    }
    return chosen;
}

QJsonObject write(const QJsonObject& previous, const QString& appID, const QJsonObject& sharedValues,
                  const QJsonObject& systemValues, const QDateTime& modified, const QString& version,
                  const QString& syncID) {
    QJsonObject root = previous;
    root.insert(QStringLiteral("format"), currentFormat);
    root.insert(QStringLiteral("app"), appID);
    root.insert(QStringLiteral("modified"),
                cutToSecond(modified).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));

    QJsonObject writer = objectUnder(root, QStringLiteral("writer"));
    writer.insert(QStringLiteral("system"), systemName());
    writer.insert(QStringLiteral("version"), version);
    writer.insert(QStringLiteral("sync_id"), syncID);
    root.insert(QStringLiteral("writer"), writer);

    QJsonObject settings = objectUnder(root, QStringLiteral("settings"));
    for (auto it = sharedValues.begin(); it != sharedValues.end(); ++it)
        settings.insert(it.key(), it.value());
    root.insert(QStringLiteral("settings"), settings);

    QJsonObject systems = objectUnder(root, QStringLiteral("system_settings"));
    QJsonObject own = objectUnder(systems, systemName());
    for (auto it = systemValues.begin(); it != systemValues.end(); ++it)
        own.insert(it.key(), it.value());
    systems.insert(systemName(), own);
    for (const char* name : systemNames) {
        const QString other = QString::fromLatin1(name);
        if (!systems.contains(other)) systems.insert(other, QJsonObject{});
    }
    root.insert(QStringLiteral("system_settings"), systems);
    return root;
}

QByteArray encode(const QJsonObject& root) {
    // QJsonObject keeps its keys sorted and Qt never escapes "/".
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace nembor::SettingsSyncFile
