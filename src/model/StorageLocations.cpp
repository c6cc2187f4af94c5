#include "model/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include <cerrno>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {

namespace {

QString cleaned(const QString& path) {
    return QDir::cleanPath(path);
}

// The home folder of the process's user from the account database, else Qt's home folder.
QString accountHomeFolder() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return QString::fromLocal8Bit(found->pw_dir);
    return QDir::homePath();
}

// A folder can be held when it is an enterable directory, or when nothing is there yet (it may
// be made, or reported missing later). Anything else (a file, no permission, an unreadable
// mount) cannot be reached.
bool canAccess(const QString& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder.toStdString(), error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error || status.type() != std::filesystem::file_type::directory) return false;
    return ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

bool existsAt(const QString& folder) {
    std::error_code error;
    return std::filesystem::exists(folder.toStdString(), error);
}

// The folder a bookmark names: one absolute path without control characters.
std::optional<QString> folderOfBookmark(const QByteArray& data) {
    const QString path = QString::fromUtf8(data);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.toUtf8() != data) return std::nullopt;
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
    return cleaned(path);
}

} // namespace

StorageLocations::Environment StorageLocations::Environment::current() {
    Environment e;
    const QString override = qEnvironmentVariable("KAVREL_NEMBOR_PROJECTS");
    if (!override.isEmpty()) e.projectsOverride = cleaned(QDir(override).absolutePath());
    e.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    e.applicationSupportFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                 QStringLiteral("/KavrelNembor");
    e.cachesFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                     QStringLiteral("/KavrelNembor");
    e.moviesFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    e.realHomeFolder = accountHomeFolder();
    return e;
}

StorageLocations::StorageLocations(SettingsStore& defaults, Environment environment, FolderPanel panel,
                                   QObject* parent)
    : QObject(parent), defaults_(defaults), environment_(std::move(environment)), panel_(std::move(panel)) {
    showsEarlierProjectsHint_ = defaults_.boolValue(QStringLiteral("showEarlierProjectsHint"), false);
    projectsFolder_ = defaultProjectsFolder();
    if (const auto folder = environmentProjectsFolder()) {
        projectsFolder_ = *folder;
        exportFolder_ = *folder;
        return;
    }
    for (const Kind kind : {Kind::projects, Kind::exports}) {
        const auto folder = resolveBookmark(kind);
        if (!folder) continue;
        startAccess(*folder, kind);
        if (kind == Kind::projects)
            projectsFolder_ = *folder;
        else
            exportFolder_ = *folder;
    }
    QDir().mkpath(projectsFolder_);
}

namespace {

StorageLocations::FolderPanel& sharedFolderPanel() {
    static StorageLocations::FolderPanel panel;
    return panel;
}

} // namespace

void StorageLocations::setSharedFolderPanel(FolderPanel panel) {
    sharedFolderPanel() = std::move(panel);
}

StorageLocations& StorageLocations::shared() {
    static StorageLocations* instance =
        new StorageLocations(SettingsStore::shared(), Environment::current(), sharedFolderPanel());
    return *instance;
}

QString StorageLocations::bookmarkKey(Kind kind) {
    return QString::fromLatin1(jsonText(kind)) + QStringLiteral("FolderBookmark");
}

void StorageLocations::migrateDefaults(SettingsStore& defaults, bool usedBefore) {
    const QString doneKey = QStringLiteral("storageWithoutPresetFolders");
    if (defaults.boolValue(doneKey, false)) return;
    defaults.setBool(doneKey, true);
    if (usedBefore && !defaults.bytesValue(bookmarkKey(Kind::projects)))
        defaults.setBool(QStringLiteral("showEarlierProjectsHint"), true);
}

std::optional<QString> StorageLocations::accessedFolder(Kind kind) const {
    const auto it = accessing_.find(kind);
    if (it == accessing_.end()) return std::nullopt;
    return it->second;
}

QString StorageLocations::defaultProjectsFolder() const {
    return environment_.projectsOverride.value_or(environment_.documentsFolder);
}

bool StorageLocations::isOwnFolder(const QString& path) {
    // Cleaned first: a trailing "/" would make lstat follow a link.
    struct stat status {};
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

namespace {

// Nothing at the path, not even a link leading nowhere.
bool nothingAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

QString stagingCandidate(const QString& parent, int number) {
    return parent + (number == 1 ? QStringLiteral("/Staging") : QStringLiteral("/Staging %1").arg(number));
}

} // namespace

QString StorageLocations::stagingFolder() const {
    const QString parent = environment_.projectsOverride.value_or(environment_.applicationSupportFolder);
    // A bounded search: past it, the last name is given and whoever writes there fails.
    constexpr int tries = 100;
    QString folder;
    for (int number = 1; number <= tries; ++number) {
        folder = stagingCandidate(parent, number);
        if (nothingAt(folder)) {
            QDir().mkpath(folder);
            break;
        }
        if (isOwnFolder(folder)) break;
    }
    return folder;
}

std::optional<QString> StorageLocations::stagingProblem() const {
    const QString usual =
        stagingCandidate(environment_.projectsOverride.value_or(environment_.applicationSupportFolder), 1);
    if (nothingAt(usual) || isOwnFolder(usual)) return std::nullopt;
    //: The folder where new recordings and exports are made is a link or belongs to someone else;
    //: %1 is its path
    return tr("The staging folder “%1” is not a folder of Kavrel Nembor’s, so a new one is used.")
        .arg(displayPath(usual));
}

QString StorageLocations::earlierProjectsFolder() const {
    return environment_.moviesFolder + QStringLiteral("/Kavrel Nembor");
}

bool StorageLocations::usesDefaultProjectsFolder() const {
    return cleaned(projectsFolder_) == cleaned(defaultProjectsFolder());
}

QString StorageLocations::projectsFolderLabel() const {
    if (usesDefaultProjectsFolder())
        //: Where projects are kept before a folder is chosen
        return tr("In Nembor on this computer");
    return displayPath(projectsFolder_);
}

QString StorageLocations::displayPath(const QString& path) const {
    const QString standard = cleaned(path);
    const QString home = cleaned(environment_.realHomeFolder);
    if (standard.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + standard.mid(home.size());
    return standard;
}

void StorageLocations::choose(Kind kind, QWidget* window, std::optional<QString> startingFolder,
                              std::function<void(std::optional<QString>)> completion) {
    FolderPanelRequest request;
    if (startingFolder)
        request.startFolder = *startingFolder;
    else if (kind == Kind::exports)
        request.startFolder = exportFolder_.value_or(QString());
    else if (!usesDefaultProjectsFolder())
        request.startFolder = projectsFolder_;
    //: The button that confirms the folder chosen in the folder panel
    request.prompt = tr("Choose");
    if (kind == Kind::projects)
        //: Message of the folder panel for the projects folder
        request.message =
            tr("Choose where new projects are saved. Cloud folders and network drives work too.");
    else
        //: Message of the folder panel for the export folder
        request.message = tr("Choose where exported videos and guides are saved.");

    if (!panel_) {
        if (completion) completion(std::nullopt);
        return;
    }
    QPointer<StorageLocations> self(this);
    panel_(request, window, [self, kind, completion = std::move(completion)](std::optional<QString> folder) {
        if (folder && self) {
            const QString chosen = cleaned(*folder);
            self->saveBookmark(chosen, kind);
            self->setFolder(chosen, kind, true);
            self->setProblem(std::nullopt);
            if (kind == Kind::projects) self->dismissEarlierProjectsHint();
            if (completion) completion(chosen);
            return;
        }
        if (completion) completion(std::nullopt);
    });
}

void StorageLocations::dismissEarlierProjectsHint() {
    setShowsEarlierProjectsHint(false);
    defaults_.setBool(QStringLiteral("showEarlierProjectsHint"), false);
}

void StorageLocations::resetProjectsFolder() {
    defaults_.remove(bookmarkKey(Kind::projects));
    setFolder(defaultProjectsFolder(), Kind::projects, true);
    QDir().mkpath(projectsFolder_);
}

std::optional<QString> StorageLocations::resolveBookmark(Kind kind) {
    const auto data = defaults_.bytesValue(bookmarkKey(kind));
    if (!data) return std::nullopt;
    const auto folder = folderOfBookmark(*data);
    if (folder && canAccess(*folder)) {
        // Stale: the folder is gone. Store it again as it resolved.
        if (!existsAt(*folder)) saveBookmark(*folder, kind);
        if (existsAt(*folder)) return folder;
        //: A folder chosen earlier for projects or exports no longer exists
        setProblem(tr("A folder chosen in Settings is missing. Choose it again in Settings > Storage."));
        return std::nullopt;
    }
    if (kind == Kind::projects)
        //: The projects folder chosen earlier cannot be opened; the default folder is used meanwhile
        setProblem(
            tr("The folder chosen for projects cannot be reached, so new projects are kept in Kavrel Nembor. "
               "Choose it again in Settings when it is available."));
    else
        //: The export folder chosen earlier cannot be opened
        setProblem(
            tr("The folder chosen for exports cannot be reached. The next export asks where to save."));
    return std::nullopt;
}

void StorageLocations::saveBookmark(const QString& folder, Kind kind) {
    if (!QDir::isAbsolutePath(folder)) return;
    defaults_.setBytes(bookmarkKey(kind), cleaned(folder).toUtf8());
}

void StorageLocations::startAccess(const QString& folder, Kind kind) {
    accessing_.erase(kind);
    if (canAccess(folder)) accessing_[kind] = folder;
}

void StorageLocations::setFolder(const QString& folder, Kind kind, bool notify) {
    startAccess(folder, kind);
    if (kind == Kind::exports)
        setExportFolder(folder);
    else
        setProjectsFolder(folder);
    if (notify) Q_EMIT didChange();
}

void StorageLocations::setProjectsFolder(const QString& folder) {
    if (folder == projectsFolder_) return;
    projectsFolder_ = folder;
    Q_EMIT projectsFolderChanged();
}

void StorageLocations::setExportFolder(const std::optional<QString>& folder) {
    if (folder == exportFolder_) return;
    exportFolder_ = folder;
    Q_EMIT exportFolderChanged();
}

void StorageLocations::setProblem(const std::optional<QString>& problem) {
    if (problem == problem_) return;
    problem_ = problem;
    Q_EMIT problemChanged();
}

void StorageLocations::setShowsEarlierProjectsHint(bool shows) {
    if (shows == showsEarlierProjectsHint_) return;
    showsEarlierProjectsHint_ = shows;
    Q_EMIT showsEarlierProjectsHintChanged();
}

} // namespace nembor
