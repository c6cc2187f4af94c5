#include "settings/SyncSettingsSwitch.h"

#include "platform/widgets/FolderPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace nembor {

SyncSettingsSwitch::SyncSettingsSwitch(SettingsSync& sync, QObject* parent)
    : QObject(parent), sync_(sync), chooser_(chooseSyncFolder), services_(syncServicesIn(QDir::homePath())),
      isOn_(sync.isActive()) {}

SyncSettingsSwitch& SyncSettingsSwitch::shared() {
    static SyncSettingsSwitch* control = new SyncSettingsSwitch(SettingsSync::shared());
    return *control;
}

void SyncSettingsSwitch::assignOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    Q_EMIT isOnChanged();
}

void SyncSettingsSwitch::assignChoosing(bool choosing) {
    if (isChoosing_ == choosing) return;
    isChoosing_ = choosing;
    Q_EMIT isChoosingChanged();
}

void SyncSettingsSwitch::setOn(bool on) {
    if (on) {
        if (!sync_.isActive()) {
            chooseFolder([this](const QString& folder) { sync_.turnOn(folder); });
            return;
        }
        assignOn(true);
        return;
    }
    if (sync_.isActive()) {
        sync_.defaults().setBool(SettingsSync::enabledKey, false);
        sync_.start();
    }
    assignOn(sync_.isActive());
}

void SyncSettingsSwitch::chooseFolder(std::function<void(const QString&)> use) {
    if (isChoosing_) return;
    assignChoosing(true);
    // A switch just turned on falls back while the panel is open and sync is still off.
    assignOn(sync_.isActive());
    std::optional<QString> start;
    if (const auto& folder = sync_.folder(); folder && QFileInfo(*folder).isDir()) start = *folder;
    QPointer<SyncSettingsSwitch> self(this);
    QTimer::singleShot(0, this, [self, start, use = std::move(use)] {
        if (!self) return;
        self->chooser_(start, self->window_, [self, use](std::optional<QString> chosen) {
            if (!self) return;
            self->assignChoosing(false);
            if (chosen) use(*chosen);
            self->assignOn(self->sync_.isActive());
        });
    });
}

void SyncSettingsSwitch::refresh() {
    if (!isChoosing_) assignOn(sync_.isActive());
}

QStringList syncServicesIn(const QString& homeFolder) {
    // The folder each service's Linux client makes in the home folder by default.
    static const std::pair<const char*, const char*> services[] = {
        {"Dropbox", "Dropbox"},   {"Nextcloud", "Nextcloud"}, {"ownCloud", "ownCloud"},
        {"OneDrive", "OneDrive"}, {"pCloud", "pCloudDrive"},  {"MEGA", "MEGA"},
        {"Syncthing", "Sync"},
    };
    QStringList found;
    if (homeFolder.isEmpty()) return found;
    const QDir home(homeFolder);
    for (const auto& [name, folder] : services)
        if (QFileInfo(home.filePath(QString::fromLatin1(folder))).isDir()) found << QString::fromLatin1(name);
    return found;
}

QString syncServiceList(const QStringList& services) {
    if (services.isEmpty()) return {};
    QString list = services.first();
    for (qsizetype i = 1; i < services.size(); ++i)
        list = i + 1 == services.size()
                   //: The last of the file-sync services listed, e.g. "Dropbox or Nextcloud"
                   ? QCoreApplication::translate("SyncSettings", "%1 or %2").arg(list, services[i])
                   : QCoreApplication::translate("SyncSettings", "%1, %2").arg(list, services[i]);
    return list;
}

QString syncFolderPanelMessage(const QStringList& services) {
    if (services.isEmpty())
        //: The folder panel's message when this computer has no known file-sync service
        return QCoreApplication::translate("SyncSettings", "Choose a folder that your other computers also "
                                                           "sync. The settings go into its Kavrel Settings "
                                                           "folder.");
    //: The folder panel's message; %1 names the file-sync services found, e.g. "Dropbox or Nextcloud"
    return QCoreApplication::translate(
               "SyncSettings", "Choose a folder in %1. The settings go into its Kavrel Settings folder.")
        .arg(syncServiceList(services));
}

void chooseSyncFolder(std::optional<QString> startFolder, QWidget* window,
                      SyncSettingsSwitch::Completion completion) {
    FolderPanelRequest request;
    request.startFolder = startFolder.value_or(QString());
    //: The folder panel's button
    request.prompt = QCoreApplication::translate("SyncSettings", "Use This Folder");
    request.message = syncFolderPanelMessage(syncServicesIn(QDir::homePath()));
    // A window that already shows a modal panel gets none of its own on top.
    QWidget* parent = window && window->isVisible() && !QApplication::activeModalWidget() ? window : nullptr;
    chooseFolder(request, parent, [completion = std::move(completion)](std::optional<QString> folder) {
        QTimer::singleShot(0, qApp, [completion, folder] { completion(folder); });
    });
}

} // namespace nembor
