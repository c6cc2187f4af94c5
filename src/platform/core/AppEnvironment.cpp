#include "platform/core/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nembor {

namespace {

QString applicationFolder(QStandardPaths::StandardLocation base) {
    return QDir(QStandardPaths::writableLocation(base)).filePath(QStringLiteral("KavrelNembor"));
}

} // namespace

QString applicationDataFolder() {
    return applicationFolder(QStandardPaths::GenericDataLocation);
}
QString applicationCacheFolder() {
    return applicationFolder(QStandardPaths::GenericCacheLocation);
}

QString resourcesFolder() {
    const QString fromEnvironment = qEnvironmentVariable("NEMBOR_RESOURCES");
    if (!fromEnvironment.isEmpty()) return QDir(fromEnvironment).absolutePath();
    if (!QCoreApplication::instance()) return {};
    QDir dir(QCoreApplication::applicationDirPath());
    for (int depth = 0; depth < 4; ++depth) {
        if (QFileInfo(dir.filePath(QStringLiteral("resources"))).isDir())
            return dir.absoluteFilePath(QStringLiteral("resources"));
        if (!dir.cdUp()) break;
    }
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/kavrel-nembor/resources"));
    if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    return {};
}

QString appDisplayName() {
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty() || name == QLatin1String("kavrel-nembor")) return QStringLiteral("Kavrel Nembor");
    return name;
}

QString appShortName(const QString& displayName) {
    const QString prefix = QStringLiteral("Kavrel ");
    return displayName.startsWith(prefix) ? displayName.mid(prefix.size()) : displayName;
}

QString appShortName() {
    return appShortName(appDisplayName());
}

QString alertTitle() {
    return appShortName();
}

bool isRunningTests() {
    static const bool running = qEnvironmentVariableIsSet("NEMBOR_TEST_HOST");
    return running;
}

} // namespace nembor
