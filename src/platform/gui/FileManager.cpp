#include "platform/gui/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace nembor {

bool showFolderInFileManager(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowFolders"));
        call << QStringList{url.toString()} << QString();
        if (bus.send(call)) return true;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace nembor
