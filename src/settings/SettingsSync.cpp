#include "settings/SettingsSync.h"

#include "settings/SettingsSyncFile.h"

#include "platform/core/AppEnvironment.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace nembor {

const QString SettingsSync::enabledKey = QStringLiteral("settingsSync.enabled");
const QString SettingsSync::folderBookmarkKey = QStringLiteral("settingsSync.folderBookmark");
const QString SettingsSync::folderPathKey = QStringLiteral("settingsSync.folderPath");
const QString SettingsSync::lastModifiedKey = QStringLiteral("settingsSync.lastModified");
const QString SettingsSync::syncIDKey = QStringLiteral("settingsSync.syncID");

namespace {

QString snapshotKey(const SyncedSetting& setting) {
    return (setting.scope == SyncedSetting::Scope::shared ? QStringLiteral("s.") : QStringLiteral("m.")) +
           setting.key;
}

SettingsSync::FolderChoice askWithAlert(const QString& appName, bool readable) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return SettingsSync::FolderChoice::cancel;
    QMessageBox alert(QApplication::activeWindow());
    alert.setWindowTitle(alertTitle());
    alert.setWindowModality(Qt::ApplicationModal);
    alert.setIcon(readable ? QMessageBox::Question : QMessageBox::Warning);
    if (readable) {
        //: Turning sync on with a folder that already has this app's settings
        alert.setText(
            QCoreApplication::translate("SettingsSync", "Settings for %1 are already in this folder.")
                .arg(appName));
    } else {
        //: Turning sync on with a folder whose settings file of this app is damaged or of another kind
        alert.setText(QCoreApplication::translate("SettingsSync",
                                                  "The settings file for %1 in this folder cannot be read.")
                          .arg(appName));
        //: Under the question about a settings file that cannot be read
        alert.setInformativeText(QCoreApplication::translate(
            "SettingsSync", "Using this computer's settings keeps that file beside them under a new name."));
    }
    //: Apply the settings in the folder
    QPushButton* useFolder = alert.addButton(
        QCoreApplication::translate("SettingsSync", "Use Folder Settings"), QMessageBox::AcceptRole);
    //: Overwrite the folder with this computer's settings
    QPushButton* useThisComputer =
        alert.addButton(QCoreApplication::translate("SettingsSync", "Use This Computer's Settings"),
                        QMessageBox::DestructiveRole);
    QPushButton* cancel =
        alert.addButton(QCoreApplication::translate("SettingsSync", "Cancel"), QMessageBox::RejectRole);
    // A file that cannot be read has no settings to use: this computer's are the likely answer.
    alert.setDefaultButton(readable ? useFolder : useThisComputer);
    alert.setEscapeButton(cancel);
    alert.exec();
    if (alert.clickedButton() == useFolder) return SettingsSync::FolderChoice::useFolder;
    if (alert.clickedButton() == useThisComputer) return SettingsSync::FolderChoice::useThisComputer;
    return SettingsSync::FolderChoice::cancel;
}

} // namespace

SettingsSync::SettingsSync(SettingsStore& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), now_([] { return QDateTime::currentDateTimeUtc(); }),
      folderQuestion_(askWithAlert), pendingWrite_(new QTimer(this)), timer_(new QTimer(this)) {
    pendingWrite_->setSingleShot(true);
    connect(pendingWrite_, &QTimer::timeout, this, &SettingsSync::push);
    timer_->setInterval(pullInterval * 1000);
    connect(timer_, &QTimer::timeout, this, &SettingsSync::pull);
}

SettingsSync::~SettingsSync() = default;

SettingsSync& SettingsSync::shared() {
    static SettingsSync* engine = new SettingsSync(SettingsStore::shared());
    return *engine;
}

void SettingsSync::configure(const QString& appID, const QString& appName,
                             std::vector<SyncedSetting> settings, std::function<void()> onApply) {
    appID_ = appID;
    appName_ = appName;
    settings_ = std::move(settings);
    onApply_ = onApply ? std::move(onApply) : [] {};
}

void SettingsSync::setStatus(const Status& status) {
    if (status_ == status) return;
    status_ = status;
    Q_EMIT statusChanged();
}

void SettingsSync::setFolder(const std::optional<QString>& folder) {
    if (folder_ == folder) return;
    folder_ = folder;
    Q_EMIT folderChanged();
}

bool SettingsSync::isActive() const {
    return defaults_.boolValue(enabledKey, false) && folder_.has_value();
}

bool SettingsSync::folderExists() const {
    return folder_ && QFileInfo(*folder_).isDir();
}

std::optional<QString> SettingsSync::restoreFolder() {
    // A bookmark here is the folder's absolute path; it no longer resolves once the folder is gone.
    const auto bookmark = defaults_.bytesValue(folderBookmarkKey);
    if (!bookmark) return std::nullopt;
    const QString path = QString::fromUtf8(*bookmark);
    if (QDir::isAbsolutePath(path) && QFileInfo(path).isDir()) return QDir::cleanPath(path);
    if (auto stored = defaults_.textValue(folderPathKey); stored && !stored->isEmpty())
        return QDir::cleanPath(*stored);
    return std::nullopt;
}

void SettingsSync::saveFolder(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    defaults_.setBytes(folderBookmarkKey, path.toUtf8());
    defaults_.setText(folderPathKey, path);
    setFolder(restoreFolder());
}

QJsonObject SettingsSync::snapshot() const {
    QJsonObject values;
    for (const auto& setting : settings_) {
        if (!setting.read) continue;
        if (auto value = setting.read()) values.insert(snapshotKey(setting), *value);
    }
    return values;
}

void SettingsSync::resetSnapshots() {
    lastSnapshot_ = snapshot();
    syncedSnapshot_ = lastSnapshot_;
}

std::optional<QDateTime> SettingsSync::lastModified() const {
    const auto text = defaults_.textValue(lastModifiedKey);
    if (!text) return std::nullopt;
    return SettingsSyncFile::parseModified(*text);
}

void SettingsSync::setLastModified(const std::optional<QDateTime>& date) {
    if (!date) {
        defaults_.remove(lastModifiedKey);
        return;
    }
    defaults_.setText(lastModifiedKey, date->toUTC().toString(Qt::ISODateWithMs));
}

QString SettingsSync::syncID() {
    if (auto id = defaults_.textValue(syncIDKey); id && !id->isEmpty()) return *id;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults_.setText(syncIDKey, id);
    return id;
}

void SettingsSync::stopTriggers() {
    timer_->stop();
    delete watcher_;
    watcher_ = nullptr;
}

void SettingsSync::start() {
    stopTriggers();
    if (!isActive()) {
        pendingWrite_->stop();
        setStatus({});
        return;
    }
    pull();
    timer_->start();
    // Only inside a chosen folder that is there: making the path of an unplugged drive would put
    // the settings on the wrong disk.
    const QString watched = SettingsSyncFile::folderURL(*folder_);
    if (folderExists()) QDir().mkpath(watched);
    if (QFileInfo(watched).isDir()) {
        watcher_ = new QFileSystemWatcher(this);
        // Every change inside the folder (a new or replaced file, a removal) reads the file again.
        if (watcher_->addPath(watched)) {
            connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { pull(); });
        } else {
            delete watcher_;
            watcher_ = nullptr;
        }
    }
}

SettingsSync::Load SettingsSync::loadFile(QByteArray& bytes) const {
    const QString path = SettingsSyncFile::url(*folder_, appID_);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        // Nothing there yet; a write will make the file, so the folder that will hold it must not
        // lead elsewhere either.
        const QFileInfo holder(SettingsSyncFile::folderURL(*folder_));
        if ((holder.exists() || holder.isSymLink()) && !resolvesInside(*folder_, holder.filePath()))
            return Load::refused;
        return Load::missing;
    }
    if (!resolvesInside(*folder_, path)) return Load::refused;
    auto read = readWholeFile(path, SettingsSyncFile::maximumBytes);
    if (!read) return Load::failed;
    bytes = std::move(*read);
    return Load::ok;
}

void SettingsSync::pull() {
    if (!isActive()) return;
    if (!folderExists()) {
        setStatus({Status::Kind::waitingForFolder, {}});
        return;
    }
    QByteArray bytes;
    switch (loadFile(bytes)) {
    case Load::missing:
        push();
        return;
    case Load::refused:
        setStatus({Status::Kind::unreadable, {}});
        return;
    case Load::failed:
        setStatus({Status::Kind::waitingForFolder, {}});
        return;
    case Load::ok:
        break;
    }
    const auto contents = SettingsSyncFile::read(bytes, appID_);
    if (!contents || !contents->modified) {
        setStatus({Status::Kind::unreadable, {}});
        return;
    }
    const auto last = lastModified();
    if (!last || *contents->modified > *last) {
        apply(contents->root);
        setLastModified(contents->modified);
    }
    setStatus(Status::synced(now_()));
}

void SettingsSync::push() {
    pendingWrite_->stop();
    if (!isActive()) return;
    if (!folderExists()) {
        setStatus({Status::Kind::waitingForFolder, {}});
        return;
    }
    QJsonObject previous;
    std::optional<QDateTime> previousModified;
    QByteArray bytes;
    switch (loadFile(bytes)) {
    case Load::failed:
        setStatus({Status::Kind::waitingForFolder, {}});
        return;
    case Load::refused:
        setStatus({Status::Kind::unreadable, {}});
        return;
    case Load::missing:
        break;
    case Load::ok: {
        const auto contents = SettingsSyncFile::read(bytes, appID_);
        if (!contents) {
            // Another application's file, a newer layout or no JSON at all: never overwritten.
            setStatus({Status::Kind::unreadable, {}});
            return;
        }
        previous = contents->root;
        previousModified = contents->modified;
        // A file written elsewhere since this computer last read or wrote it: take its changes
        // first, so that writing every value here does not revert them.
        const auto last = lastModified();
        if (previousModified && last && *previousModified > *last) {
            apply(previous);
            setLastModified(previousModified);
        }
        break;
    }
    }

    QJsonObject sharedValues;
    QJsonObject systemValues;
    for (const auto& setting : settings_) {
        if (!setting.read) continue;
        const auto value = setting.read();
        if (!value) continue;
        (setting.scope == SyncedSetting::Scope::shared ? sharedValues : systemValues)
            .insert(setting.key, *value);
    }
    const QDateTime modified = SettingsSyncFile::chooseModified(now_(), previousModified);
    const QJsonObject root =
        SettingsSyncFile::write(previous, appID_, sharedValues, systemValues, modified,
                                versionText_.value_or(QCoreApplication::applicationVersion()), syncID());
    const QString folder = SettingsSyncFile::folderURL(*folder_);
    if (!QDir().mkpath(folder) ||
        !writeFileAtomically(SettingsSyncFile::url(*folder_, appID_), SettingsSyncFile::encode(root))) {
        setStatus({Status::Kind::waitingForFolder, {}});
        return;
    }
    setLastModified(modified);
    syncedSnapshot_ = snapshot();
    pendingWrite_->stop(); // this write carried every value
    setStatus(Status::synced(now_()));
}

void SettingsSync::syncNow() {
    if (!isActive()) return;
    pull();
    if (status_.kind == Status::Kind::unreadable || status_.kind == Status::Kind::waitingForFolder) return;
    push();
}

void SettingsSync::turnOn(const QString& chosenFolder) {
    const auto previousBookmark = defaults_.bytesValue(folderBookmarkKey);
    const auto previousPath = defaults_.textValue(folderPathKey);
    const auto previousFolder = folder_;
    saveFolder(chosenFolder);
    if (!defaults_.textValue(syncIDKey)) syncID();

    auto switchOn = [this] {
        // Values as they are now are this computer's starting point; none counts as changed (and
        // switching on is no change to write).
        resetSnapshots();
        defaults_.setBool(enabledKey, true);
        setLastModified(std::nullopt);
    };

    if (folder_ && QFileInfo::exists(SettingsSyncFile::url(*folder_, appID_))) {
        const bool readable = !hasUnreadableFile();
        switch (folderQuestion_ ? folderQuestion_(appName_, readable) : FolderChoice::cancel) {
        case FolderChoice::cancel:
            // The user declined this folder: the previous one stays chosen, so nothing is read
            // from or written into the declined one.
            if (previousBookmark)
                defaults_.setBytes(folderBookmarkKey, *previousBookmark);
            else
                defaults_.remove(folderBookmarkKey);
            if (previousPath)
                defaults_.setText(folderPathKey, *previousPath);
            else
                defaults_.remove(folderPathKey);
            setFolder(previousFolder);
            return;
        case FolderChoice::useFolder:
            switchOn();
            start();
            return;
        case FolderChoice::useThisComputer:
            switchOn();
            setAsideUnreadableFile();
            push();
            start();
            return;
        }
    }
    switchOn();
    push();
    start();
}

bool SettingsSync::hasUnreadableFile() const {
    QByteArray bytes;
    if (loadFile(bytes) != Load::ok) return false;
    const auto contents = SettingsSyncFile::read(bytes, appID_);
    return !contents || !contents->modified;
}

void SettingsSync::setAsideUnreadableFile() {
    if (!hasUnreadableFile()) return;
    const QString file = SettingsSyncFile::url(*folder_, appID_);
    const QString stem =
        file + QStringLiteral(".damaged-") + now_().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename never replaces an existing file: an earlier copy kept aside stays as it is.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        const QFileInfo taken(aside);
        if (taken.exists() || taken.isSymLink()) continue;
        if (QFile::rename(file, aside)) return;
        break;
    }
    qCWarning(logSettings) << "could not keep the unreadable settings file aside:" << file;
}

void SettingsSync::noteLocalChange() {
    if (!isActive() || isApplying_) return;
    const QJsonObject current = snapshot();
    if (sameJsonValue(QJsonValue(current), QJsonValue(lastSnapshot_))) return;
    lastSnapshot_ = current;
    scheduleWrite();
}

void SettingsSync::scheduleWrite() {
    pendingWrite_->start(int(writeDelay_.count()));
}

void SettingsSync::setObservers(std::vector<QMetaObject::Connection> observers) {
    for (const auto& connection : observers_)
        disconnect(connection);
    observers_ = std::move(observers);
}

bool SettingsSync::hasPendingWrite() const {
    return pendingWrite_->isActive();
}

std::vector<QString> SettingsSync::locallyChangedKeys(const QJsonObject& current) const {
    std::vector<QString> changed;
    for (auto it = current.begin(); it != current.end(); ++it) {
        const auto before = syncedSnapshot_.constFind(it.key());
        if (before == syncedSnapshot_.constEnd() || !sameJsonValue(it.value(), before.value()))
            changed.push_back(it.key());
    }
    return changed;
}

void SettingsSync::apply(const QJsonObject& root) {
    const QJsonValue settingsValue = root.value(QStringLiteral("settings"));
    const QJsonObject sharedValues = settingsValue.isObject() ? settingsValue.toObject() : QJsonObject{};
    const QJsonValue systems = root.value(QStringLiteral("system_settings"));
    const QJsonValue own = systems.isObject() ? systems.toObject().value(systemName()) : QJsonValue{};
    const QJsonObject systemValues = own.isObject() ? own.toObject() : QJsonObject{};

    // Settings changed here since the last sync are newer than the file's values: they stay, and
    // the next write carries them.
    const std::vector<QString> keptHere = locallyChangedKeys(snapshot());
    const auto isKept = [&](const QString& key) {
        return std::find(keptHere.begin(), keptHere.end(), key) != keptHere.end();
    };

    isApplying_ = true;
    for (const auto& setting : settings_) {
        if (isKept(snapshotKey(setting))) continue;
        const QJsonObject& values =
            setting.scope == SyncedSetting::Scope::shared ? sharedValues : systemValues;
        const auto found = values.constFind(setting.key);
        if (found == values.constEnd() || found.value().isNull() || found.value().isUndefined()) continue;
        const auto current = setting.read ? setting.read() : std::nullopt;
        if (current && sameJsonValue(*current, found.value())) continue;
        if (setting.write) setting.write(found.value());
    }
    const QJsonObject after = snapshot();
    lastSnapshot_ = after;
    QJsonObject synced = after;
    for (const auto& key : keptHere) {
        const auto before = syncedSnapshot_.constFind(key);
        if (before == syncedSnapshot_.constEnd())
            synced.remove(key);
        else
            synced.insert(key, before.value());
    }
    syncedSnapshot_ = synced;
    onApply_();
    isApplying_ = false;
    if (!keptHere.empty() && !hasPendingWrite()) scheduleWrite();
}

} // namespace nembor
