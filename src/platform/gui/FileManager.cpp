#include "platform/gui/FileManager.h"

#include "platform/core/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace nembor {

namespace {

std::function<void(const QString&)>& folderNotShownNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

} // namespace

void setFolderNotShownNotice(std::function<void(const QString& folder)> notice) {
    folderNotShownNotice() = std::move(notice);
}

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

bool openFolder(const QString& folder, std::function<void(bool)> done) {
    // The desktop's opener itself, not through QDesktopServices, so that its exit status tells
    // whether anything opened the folder. The process is not parented: a handler that keeps
    // running in it is not stopped when the application quits.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::SeparateChannels);
    const auto finish = [opener, folder, done](bool opened) {
        if (!opened) {
            qCWarning(logPlatformGui) << "no handler opened the folder" << folder << opener->errorString()
                                      << opener->readAllStandardError().trimmed();
            if (folderNotShownNotice()) folderNotShownNotice()(folder);
        }
        if (done) done(opened);
        opener->deleteLater();
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, finish](int code, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(false);
    });
    opener->start();
    return true;
}

bool showFolderInFileManager(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    showInFileManager(folder);
    return true;
}

} // namespace nembor
