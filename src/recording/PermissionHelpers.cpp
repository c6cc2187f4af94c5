#include "recording/PermissionHelpers.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(permissionLog, "nembor.recording.permissions")

namespace nembor {

void openScreenRecordingSettings() {}

bool relaunchApp() {
    return relaunchApp(QCoreApplication::applicationFilePath());
}

bool relaunchApp(const QString& program) {
    // Fixed arguments: nothing of this run's command line (documents, settings) is passed on.
    if (program.isEmpty() || !QProcess::startDetached(program, QStringList())) {
        qCWarning(permissionLog) << "a new instance could not be started; this one keeps running";
        return false;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

} // namespace nembor
