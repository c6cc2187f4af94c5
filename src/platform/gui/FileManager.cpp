#include "platform/gui/FileManager.h"

#include "platform/core/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace nembor {

void showInFileManager(const QString& path, std::function<void(bool)> done, const QString& busAddress) {
    const QString folder = QFileInfo(path).absolutePath();
    QDBusConnection bus =
        busAddress.isEmpty()
            ? QDBusConnection::sessionBus()
            : QDBusConnection::connectToBus(busAddress, QStringLiteral("nembor-file-manager"));
    if (!bus.isConnected()) {
        openFolder(folder);
        if (done) done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         const bool shown = !reply.isError();
                         if (!shown) {
                             qCInfo(logPlatformGui) << "no file manager on the bus, opening the folder:"
                                                    << reply.error().message();
                             openFolder(folder);
                         }
                         if (done) done(shown);
                         finished->deleteLater();
                     });
}

bool openFolder(const QString& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool showFolderInFileManager(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    showInFileManager(folder);
    return true;
}

} // namespace nembor
