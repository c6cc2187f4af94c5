#pragma once

// Keeps this computer's settings and the shared settings file (SettingsSyncFile) in step.
//
// The engine notices local changes (noteLocalChange, run for every user-defaults change) and writes
// the file writeDelay (2 s) after the last one; it reads the file at start, every 300 s, whenever
// the "Kavrel Settings" folder changes (inotify through QFileSystemWatcher), when the application
// becomes active and on request, and applies a file whose "modified" is later than the one it last
// applied or wrote. Every write stores a "modified" later than the one it replaces.
//
// The newest change of each setting wins. A setting changed here since the last read or write is
// kept when a newer file is applied (it is written with this computer's next write), and a write
// that finds a file newer than the last one seen applies that file first, so a change made on the
// other computer is never reverted by an unrelated change made here.
//
// A file that cannot be read (not JSON, another application's, a newer format, no usable
// "modified") is reported as unreadable and is never applied or overwritten, but for the person's
// choice of this computer's settings when turning sync on, which first keeps it aside. A file that,
// links resolved, lies outside the chosen folder (a link placed in a shared folder, dangling or
// not) is reported as unreadable too: it is neither read nor written through, nor kept aside.
//
// The engine's own user defaults: "settingsSync.enabled", "settingsSync.folderBookmark" (the
// folder's path, as bytes), "settingsSync.folderPath", "settingsSync.lastModified" and
// "settingsSync.syncID". None of them is synchronised.
//
// Threads: main thread only.

#include "settings/SyncedSetting.h"

#include "platform/core/SettingsStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace nembor {

class SettingsSync : public QObject {
    Q_OBJECT

public:
    // What the Sync Settings group shows.
    struct Status {
        enum class Kind {
            off,              // switched off or no folder
            synced,           // the last read or write succeeded at `date`
            waitingForFolder, // folder missing or offline, file not loadable yet, or a write failed
            unreadable,       // the file fails a check or has no usable "modified"
        };
        Kind kind = Kind::off;
        QDateTime date; // for synced only

        static Status synced(const QDateTime& at) { return {Kind::synced, at}; }
        bool operator==(const Status& other) const {
            return kind == other.kind && (kind != Kind::synced || date == other.date);
        }
    };

    // The answers to the question asked when the chosen folder already holds this app's file;
    // `readable` is false when that file is one that would be kept aside (it cannot be read or has
    // no usable "modified").
    enum class FolderChoice { useFolder, useThisComputer, cancel };
    using FolderQuestion = std::function<FolderChoice(const QString& appName, bool readable)>;
    using Clock = std::function<QDateTime()>;

    // An engine over the given user defaults, off, with no settings.
    explicit SettingsSync(SettingsStore& defaults, QObject* parent = nullptr);
    ~SettingsSync() override;

    // The application's engine over the shared user defaults, made on first use.
    static SettingsSync& shared();

    // Configuration, once before start().
    void configure(const QString& appID, const QString& appName, std::vector<SyncedSetting> settings,
                   std::function<void()> onApply);
    const QString& appID() const { return appID_; }
    const QString& appName() const { return appName_; }
    const std::vector<SyncedSetting>& settings() const { return settings_; }
    SettingsStore& defaults() const { return defaults_; }
    // The clock of "modified" and of the synced status (the system clock by default).
    void setClock(Clock now) { now_ = std::move(now); }
    void setWriteDelay(std::chrono::milliseconds delay) { writeDelay_ = delay; }
    std::chrono::milliseconds writeDelay() const { return writeDelay_; }
    // Asks the user about settings already in a chosen folder (an application-modal alert by
    // default, which tells a file that cannot be read from one that can).
    void setFolderQuestion(FolderQuestion question) { folderQuestion_ = std::move(question); }
    // The writer's version in the file; by default the application's version as the application
    // object gives it when the file is written (the program sets it at start).
    void setVersionText(const QString& version) { versionText_ = version; }

    const Status& status() const { return status_; }
    const std::optional<QString>& folder() const { return folder_; }
    void setFolder(const std::optional<QString>& folder);

    // "settingsSync.enabled" is true and there is a folder.
    bool isActive() const;
    // The folder from the stored bookmark, else from the stored path; nothing when no bookmark is
    // stored.
    std::optional<QString> restoreFolder();
    // Stores the chosen folder and makes it the current one.
    void saveFolder(const QString& folder);
    // Every setting's current value: "s." + key for shared settings, "m." + key for system ones.
    QJsonObject snapshot() const;
    const QJsonObject& lastSnapshot() const { return lastSnapshot_; }
    // Takes a snapshot as the state of both this computer and the last sync: nothing counts as a
    // local change afterwards.
    void resetSnapshots();

    // The "modified" of the file last applied or written here.
    std::optional<QDateTime> lastModified() const;
    // This installation's writer id, made and stored on first use.
    QString syncID();

    // (Re)starts the 300 s timer and the folder watcher, and pulls; or stops them and reports off
    // when sync is not active.
    void start();
    // Reads the file and applies it when it is newer than the one last applied or written; writes
    // the first file when the folder has none.
    void pull();
    // Writes this computer's settings into the file (applying a newer file first).
    void push();
    // Reads, then writes when the file was in order.
    void syncNow();
    // Switches sync on with a folder the user chose, asking first when it already holds this
    // app's file. Cancelling the question leaves the previous folder and everything else as it was.
    // Choosing this computer's settings over a file reported unreadable first keeps that file
    // aside, beside it, as "<app id>.json.damaged-<yyyyMMdd-HHmmss>" (UTC; "-2", "-3"... when
    // taken), then writes a new one.
    void turnOn(const QString& chosenFolder);
    // Compares a new snapshot with the last one and schedules a write when they differ.
    void noteLocalChange();
    // A write writeDelay after now, replacing one that was waiting.
    void scheduleWrite();
    bool hasPendingWrite() const;
    // Writes into the user defaults every value of the file that differs from the current one, then
    // runs onApply. Settings changed here since the last sync keep their value.
    void apply(const QJsonObject& root);
    bool isApplying() const { return isApplying_; }
    // The connections that drive the engine (user-defaults changes, activation); replacing them
    // disconnects the old ones.
    void setObservers(std::vector<QMetaObject::Connection> observers);

    // The engine's user-defaults keys.
    static const QString enabledKey;
    static const QString folderBookmarkKey;
    static const QString folderPathKey;
    static const QString lastModifiedKey;
    static const QString syncIDKey;
    // Seconds between two timed pulls.
    static constexpr int pullInterval = 300;

Q_SIGNALS:
    void statusChanged();
    void folderChanged();

private:
    // refused: the file, or the folder holding it, is a link that leads out of the chosen folder.
    enum class Load { ok, missing, failed, refused };
    // The file's bytes, or why there are none.
    Load loadFile(QByteArray& bytes) const;
    void setStatus(const Status& status);
    void setLastModified(const std::optional<QDateTime>& date);
    bool folderExists() const;
    void stopTriggers();
    // The folder's file is there but cannot be read or has no usable "modified".
    bool hasUnreadableFile() const;
    // Renames the folder's file, when hasUnreadableFile(), to a name of its own beside it; leaves it
    // in place when the rename fails.
    void setAsideUnreadableFile();
    void askedToApply(const QJsonObject& root);
    // Keys of the snapshot whose value differs from the last sync's.
    std::vector<QString> locallyChangedKeys(const QJsonObject& current) const;

    SettingsStore& defaults_;
    QString appID_;
    QString appName_;
    std::vector<SyncedSetting> settings_;
    std::function<void()> onApply_ = [] {};
    Clock now_;
    std::chrono::milliseconds writeDelay_{2000};
    FolderQuestion folderQuestion_;
    std::optional<QString> versionText_;

    Status status_;
    std::optional<QString> folder_;
    QJsonObject lastSnapshot_;   // what noteLocalChange compares with
    QJsonObject syncedSnapshot_; // the values as of the last apply or write
    bool isApplying_ = false;
    QTimer* pendingWrite_;
    QTimer* timer_;
    QFileSystemWatcher* watcher_ = nullptr;
    std::vector<QMetaObject::Connection> observers_;
};

} // namespace nembor
