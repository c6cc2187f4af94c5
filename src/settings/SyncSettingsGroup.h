#pragma once

// The Sync Settings group of the General page: the switch "Keep settings in a folder" and, while it
// is on, the chosen folder with "Choose…" and the status line with "Sync Now". Showing the group
// refreshes the switch and reads the file, so the status is fresh.
//
// Threads: main thread only.

#include "settings/SettingsSync.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class QPushButton;
class QTimer;

namespace nembor {

class RZGroup;
class RZRow;
class RZFreeRow;
class RZText;
class RZToggleRow;
class SyncSettingsSwitch;

class SyncSettingsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SyncSettingsGroup(SyncSettingsSwitch& control, QWidget* parent = nullptr);

    // "Last synced 2 minutes ago", "Waiting for the folder", "Couldn't read the settings in
    // “Kavrel Settings/nembor.json”" (`file`, the settings file's path inside the chosen folder), or
    // empty text when off.
    static QString statusText(const SettingsSync::Status& status, const QDateTime& now, const QString& file);
    // The explanation under the group, suggesting the file-sync services given (or none).
    static QString footerText(const QStringList& services);
    // A path with the home folder shown as "~".
    static QString abbreviatedPath(const QString& path);

    RZGroup* group() const { return group_; }
    RZToggleRow* toggleRow() const { return toggle_; }
    RZRow* folderRow() const { return folderRow_; }
    RZFreeRow* statusRow() const { return statusRow_; }
    RZText* folderText() const { return folderText_; }
    RZText* statusLabel() const { return status_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* syncNowButton() const { return syncNow_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void update();

    SyncSettingsSwitch& control_;
    RZGroup* group_;
    RZToggleRow* toggle_;
    RZRow* folderRow_;
    RZFreeRow* statusRow_;
    RZText* folderText_;
    RZText* status_;
    QPushButton* choose_;
    QPushButton* syncNow_;
    QTimer* clock_; // keeps "Last synced ..." current while shown
};

} // namespace nembor
