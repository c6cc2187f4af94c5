#include "recording/PermissionHelpers.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(permissionLog, "nembor.recording.permissions")

namespace nembor {

void openScreenRecordingSettings() {}

void relaunchApp() {
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        qCWarning(permissionLog) << "a new instance could not be started";
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace nembor
