#include "recording/SessionMarker.h"

#include "model/PackageLayout.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace nembor::SessionRecovery {

namespace {
QString markerPath(const QString& packagePath) {
    return QDir(packagePath).filePath(QString::fromLatin1(PackageLayout::sessionFile));
}
} // namespace

void writeMarker(CaptureMode mode, const QDateTime& started, const QString& packagePath) {
    QJsonObject object;
    object.insert(QStringLiteral("mode"), rawValue(mode));
    object.insert(QStringLiteral("started"), dateToJsonText(started));
    (void)writeFileAtomically(markerPath(packagePath), compactJsonBytes(object));
}

void removeMarker(const QString& packagePath) {
    QFile::remove(markerPath(packagePath));
}

std::optional<Marker> readMarker(const QString& packagePath) {
    // Opened as a file of the package: a marker that is a link leads out of it and is not read.
    auto bytes = readFileInside(packagePath, QString::fromLatin1(PackageLayout::sessionFile), 64 * 1024);
    if (!bytes) return std::nullopt;
    auto parsed = parseJson(*bytes);
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject object = parsed->toObject();
    const QJsonValue mode = object.value(QStringLiteral("mode"));
    const QJsonValue started = object.value(QStringLiteral("started"));
    if (!mode.isString() || !started.isString()) return std::nullopt;
    auto date = dateFromJsonText(started.toString());
    if (!date) return std::nullopt;
    return Marker{mode.toString(), *date};
}

} // namespace nembor::SessionRecovery
