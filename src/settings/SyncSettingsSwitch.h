#pragma once

// The model behind the Sync Settings switch: turns the user's requests into folder choices and
// engine calls. Turning it on opens the folder panel (sync starts only once a folder is chosen);
// turning it off stops synchronisation at once and keeps the chosen folder.
//
// Threads: main thread only.

#include "settings/SettingsSync.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace nembor {

class SyncSettingsSwitch : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(std::optional<QString> folder)>;
    // Lets the user choose a folder: the folder to start in, the window to attach to, and the
    // completion, called on the main thread with the chosen folder or nothing.
    using Chooser = std::function<void(std::optional<QString> startFolder, QWidget* window, Completion)>;

    // isOn starts as whether sync is active; the chooser is the folder panel (chooseSyncFolder).
    explicit SyncSettingsSwitch(SettingsSync& sync, QObject* parent = nullptr);
    // The application's switch over the application's engine, made on first use.
    static SyncSettingsSwitch& shared();

    bool isOn() const { return isOn_; }
    bool isChoosing() const { return isChoosing_; }
    SettingsSync& sync() const { return sync_; }

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // The file-sync services this computer has, which the Sync Settings group suggests (those of
    // the home folder, syncServicesIn, unless set).
    const QStringList& syncServices() const { return services_; }
    void setSyncServices(QStringList services) { services_ = std::move(services); }
    // The Settings window; while unset the panel is a window of its own.
    void setWindow(QWidget* window) { window_ = window; }
    QWidget* window() const { return window_; }

    // What the user switched to.
    void setOn(bool on);
    // Shows the folder panel (one at a time) and runs `use` with a chosen folder.
    void chooseFolder(std::function<void(const QString&)> use);
    // Brings isOn in line with the engine, unless a folder is being chosen.
    void refresh();

Q_SIGNALS:
    void isOnChanged();
    void isChoosingChanged();

private:
    void assignOn(bool on);
    void assignChoosing(bool choosing);

    SettingsSync& sync_;
    Chooser chooser_;
    QPointer<QWidget> window_;
    QStringList services_;
    bool isOn_ = false;
    bool isChoosing_ = false;
};

// The file-sync services whose clients keep their folder in homeFolder (Dropbox, Nextcloud,
// ownCloud, OneDrive, pCloud, MEGA, Syncthing), by name, in that order.
QStringList syncServicesIn(const QString& homeFolder);
// The services named in a sentence: "Dropbox", "Dropbox or Nextcloud", "Dropbox, Nextcloud or
// MEGA"; empty for none.
QString syncServiceList(const QStringList& services);
// The message of the folder panel, which suggests the services given (none: a folder the other
// computers sync).
QString syncFolderPanelMessage(const QStringList& services);

// The folder panel: folders only, can make new ones, one selection, the button "Use This Folder";
// attached to the window when it is visible and shows no other modal panel, else on its own. The
// result reaches the completion on a later turn of the main loop.
// Its message suggests the services of the home folder.
void chooseSyncFolder(std::optional<QString> startFolder, QWidget* window,
                      SyncSettingsSwitch::Completion completion);

} // namespace nembor
