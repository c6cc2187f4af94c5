#include "services/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace nembor {
namespace {

using Result = std::expected<UpdateManifest, QString>;

QString typeMismatch(const char* key, const char* type) {
    return QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(type));
}

std::expected<std::optional<QString>, QString> text(const QJsonObject& object, const char* key,
                                                    bool required) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        if (required) return std::unexpected(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return std::optional<QString>();
    }
    if (!value.isString()) return std::unexpected(typeMismatch(key, "a string"));
    return std::optional<QString>(value.toString());
}

std::expected<std::optional<QUrl>, QString> url(const QJsonObject& object, const char* key, bool required) {
    auto raw = text(object, key, required);
    if (!raw) return std::unexpected(raw.error());
    if (!*raw) return std::optional<QUrl>();
    const QUrl parsed(**raw, QUrl::StrictMode);
    if (raw->value().isEmpty() || !parsed.isValid())
        return std::unexpected(QStringLiteral("\"%1\" is not a URL").arg(QLatin1String(key)));
    return std::optional<QUrl>(parsed);
}

} // namespace

std::expected<UpdateManifest, QString> UpdateManifest::decode(const QByteArray& json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) return std::unexpected(parseError.errorString());
    if (!document.isObject()) return std::unexpected(QStringLiteral("the manifest is not a JSON object"));
    const QJsonObject object = document.object();
    UpdateManifest manifest;

    auto version = text(object, "version", true);
    if (!version) return std::unexpected(version.error());
    manifest.version = **version;

    const QJsonValue build = object.value(QLatin1String("build"));
    if (build.isUndefined() || build.isNull()) return std::unexpected(QStringLiteral("\"build\" is missing"));
    const double number = build.toDouble();
    if (!build.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740991.0)
        return std::unexpected(typeMismatch("build", "an integer"));
    manifest.build = static_cast<qint64>(number);

    auto download = url(object, "download", true);
    if (!download) return std::unexpected(download.error());
    manifest.download = **download;
    auto file = url(object, "file", false);
    if (!file) return std::unexpected(file.error());
    manifest.file = *file;
    auto notes = url(object, "notes", false);
    if (!notes) return std::unexpected(notes.error());
    manifest.notes = *notes;
    auto minimumOS = text(object, "minimum_os", false);
    if (!minimumOS) return std::unexpected(minimumOS.error());
    manifest.minimumOS = *minimumOS;

    const QJsonValue critical = object.value(QLatin1String("critical"));
    if (!critical.isUndefined() && !critical.isNull()) {
        if (!critical.isBool()) return std::unexpected(typeMismatch("critical", "a boolean"));
        manifest.critical = critical.toBool();
    }
    return manifest;
}

bool isSecureWebAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace nembor
