#include "model/ProjectLibrary.h"

#include "platform/core/Logging.h"

#include "model/PackageLayout.h"
#include "model/PackageWindows.h"
#include "model/SafeFileName.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"
#include "platform/core/ItemPlacement.h"
#include "platform/image/ImageFiles.h"
#include "platform/media/VideoFrameReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <stdio.h>
#include <sys/stat.h>

namespace nembor {

namespace fs = std::filesystem;

namespace {

// "project.json" is small; anything larger is not a project record.
constexpr qint64 largestProjectRecord = qint64(16) << 20;

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

PackageError fileSystemError(const QString& what, const QString& path, const std::error_code& error) {
    qCWarning(logModel) << what << path << error.message().c_str();
    return PackageError{QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(error.message()))};
}

QString extensionOf(const QString& path) {
    return QFileInfo(path).suffix();
}

bool existsAt(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(toPath(path), error));
}

void removeQuietly(const QString& path) {
    std::error_code ignored;
    fs::remove_all(toPath(path), ignored);
}

// The folder nearest to `path` that exists: the path itself, or the first of its parents.
QString nearestExistingFolder(const QString& path) {
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    while (!existsAt(folder) && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

// A folder's own state as the reason `item` could not be put in it: missing, or one that takes no
// new entries. Nothing when the folder itself is fine.
std::optional<PackageError> folderProblem(const QString& folder, const QString& item) {
    const std::error_code refused = folderRefusesEntries(folder);
    const QString name = QFileInfo(item).fileName();
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (refused == std::errc::no_such_file_or_directory) {
        qCWarning(logModel) << "missing folder" << folder;
        //: A project, guide or export could not be put in a folder that is not there; %1 is its name,
        //: %2 the folder
        return PackageError{
            QCoreApplication::translate("ProjectLibrary",
                                        "\"%1\" could not be saved in \"%2\" because that folder is missing.")
                .arg(name, shown)};
    }
    if (refused == std::errc::read_only_file_system || refused == std::errc::permission_denied ||
        refused == std::errc::operation_not_permitted) {
        qCWarning(logModel) << "folder takes no new entries" << folder << refused.message().c_str();
        //: A project, guide or export could not be put in a folder that cannot be written to; %1 is its
        //: name, %2 the folder
        return PackageError{
            QCoreApplication::translate(
                "ProjectLibrary", "\"%1\" could not be saved in \"%2\" because that folder is read-only.")
                .arg(name, shown)};
    }
    return std::nullopt;
}

// Why putting `source` at `destination` failed: the destination folder's own state when that is
// the reason, otherwise the file system's sentence.
PackageError placementFailure(const QString& source, const QString& destination,
                              const PlacementError& failed) {
    if (auto problem = folderProblem(QFileInfo(destination).absolutePath(), destination)) return *problem;
    return fileSystemError(failed.copying ? QStringLiteral("Could not copy")
                                          : QStringLiteral("Could not move"),
                           source, failed.error);
}

} // namespace

QString ProjectFile::id() const {
    return PackageWindows::standardizedPath(url);
}
QString LibraryItem::id() const {
    return PackageWindows::standardizedPath(url);
}

ProjectLibrary::ProjectLibrary(QObject* parent) : QObject(parent) {}

void ProjectLibrary::noteGuideSaved(const QString& package, const GuideSummary& summary) {
    const QString id = PackageWindows::standardizedPath(package);
    for (LibraryItem& item : items_) {
        if (item.id() != id || !item.guide || *item.guide == summary) continue;
        item.guide = summary;
        Q_EMIT itemsChanged();
        return;
    }
}

ProjectLibrary::~ProjectLibrary() = default;

ProjectLibrary& ProjectLibrary::shared() {
    static ProjectLibrary* instance = [] {
        auto* library = new ProjectLibrary;
        QObject::connect(&StorageLocations::shared(), &StorageLocations::didChange, library,
                         [library] { library->reload(); });
        return library;
    }();
    return *instance;
}

void ProjectLibrary::reload() {
    reload(StorageLocations::shared().projectsFolder());
}

void ProjectLibrary::reload(const QString& folder) {
    const std::uint64_t generation = ++generation_;
    if (!loading_) {
        loading_ = true;
        Q_EMIT loadingChanged();
    }
    QPointer<ProjectLibrary> self(this);
    QThreadPool::globalInstance()->start([self, folder, generation] {
        std::vector<LibraryItem> listed = scan(folder);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, listed = std::move(listed)]() mutable {
                if (self) self->publish(generation, std::move(listed));
            },
            Qt::QueuedConnection);
    });
}

void ProjectLibrary::publish(std::uint64_t generation, std::vector<LibraryItem> listed) {
    if (generation != generation_) return; // a newer reload has started; its list wins
    items_ = std::move(listed);
    loading_ = false;
    Q_EMIT itemsChanged();
    Q_EMIT loadingChanged();
}

std::vector<LibraryItem> ProjectLibrary::scan(const QString& folder) {
    std::vector<LibraryItem> items;
    std::error_code error;
    fs::directory_iterator it(toPath(folder), error);
    if (error) return items;
    std::vector<QString> packages;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const QString name = fromPath(it->path().filename());
        if (name.startsWith(QLatin1Char('.'))) continue;
        const QString extension = extensionOf(name);
        if (extension != QLatin1String(PackageLayout::extension) &&
            extension != QLatin1String(PackageLayout::guideExtension))
            continue;
        packages.push_back(fromPath(it->path()));
    }
    if (error) return {};
    for (const QString& package : packages)
        if (auto item = libraryItem(package)) items.push_back(std::move(*item));
    std::stable_sort(items.begin(), items.end(),
                     [](const LibraryItem& a, const LibraryItem& b) { return a.created > b.created; });
    return items;
}

std::optional<LibraryItem> ProjectLibrary::libraryItem(const QString& package) {
    LibraryItem folderOnly{package, std::nullopt, creationDate(package), std::nullopt, false};
    if (!isDownloaded(package)) return folderOnly;
    if (extensionOf(package) == QLatin1String(PackageLayout::guideExtension)) {
        auto bytes = readFileInside(package, QStringLiteral("guide.json"), qint64(64) << 20);
        if (!bytes) return folderOnly;
        auto header = GuideHeader::decode(*bytes);
        if (!header) return folderOnly;
        return LibraryItem{package, std::nullopt, header->created, header->summary(), false};
    }
    auto bytes = readFileInside(package, QLatin1String(PackageLayout::projectFile), largestProjectRecord);
    if (!bytes) return std::nullopt;
    auto project = decode<Project>(*bytes);
    if (!project) return std::nullopt;
    const bool hasGuide = entryInsideFolder(package, QLatin1String(PackageLayout::guideFolder) +
                                                         QStringLiteral("/guide.json")) == EntryKind::file;
    const QDateTime created = project->created;
    return LibraryItem{package, ProjectFile{package, std::move(*project)}, created, std::nullopt, hasGuide};
}

QStringList ProjectLibrary::linkedEntries(const QString& package) {
    QStringList linked;
    const auto entries = QDir(package).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (entry.isSymLink()) linked << entry.fileName();
    return linked;
}

std::expected<Project, PackageError> ProjectLibrary::readProject(const QString& package) {
    auto bytes = readFileInside(package, QLatin1String(PackageLayout::projectFile), largestProjectRecord);
    if (!bytes) return std::unexpected(PackageError{bytes.error().message});
    auto project = decode<Project>(*bytes);
    if (!project) {
        //: Why a project cannot be opened: %1 is its record's file name, %2 the package's
        //: name, %3 what is wrong with the record (such as "is not valid JSON (…)")
        return std::unexpected(
            PackageError{QCoreApplication::translate("ProjectLibrary", "\"%1\" in \"%2\" %3.")
                             .arg(QLatin1String(PackageLayout::projectFile), QDir(package).dirName(),
                                  project.error().message())});
    }
    // The recording is the project: one that stands elsewhere is not opened at all.
    if (entryInsideFolder(package, QLatin1String(PackageLayout::recordingFile)) == EntryKind::link) {
        qCWarning(logModel) << "the recording is a link:" << package;
        //: A project's recording is a link to a file elsewhere; %1 is the recording's file name
        return std::unexpected(PackageError{
            QCoreApplication::translate("ProjectLibrary",
                                        "The project was not opened: its recording “%1” is a link to a file "
                                        "elsewhere, and a project plays only its own files.")
                .arg(QLatin1String(PackageLayout::recordingFile))});
    }
    return std::move(*project);
}

QDateTime ProjectLibrary::distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime ProjectLibrary::creationDate(const QString& path) {
    const QDateTime birth = QFileInfo(path).birthTime();
    return birth.isValid() ? birth.toUTC() : distantPast();
}

bool ProjectLibrary::isDownloaded(const QString&) {
    return true;
}

namespace {

// The latest change under a path (itself and, for a folder, everything in it; links not followed).
std::optional<std::chrono::system_clock::time_point> latestChange(const fs::path& path) {
    std::error_code error;
    const auto stamp = [](const struct stat& status) {
        return std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
    };
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    auto latest = stamp(status);
    if (!S_ISDIR(status.st_mode)) return latest;
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (::lstat(it->path().c_str(), &status) == 0) latest = std::max(latest, stamp(status));
    }
    if (error) return std::nullopt; // not all of it could be seen: keep it
    return latest;
}

} // namespace

namespace {

// Owners of staging files: a process's owner name is 32 hexadecimal digits, its lock file
// ".owner-<owner>" in each staging folder it uses, held with flock for the process's life.
const QString ownerLockPrefix = QStringLiteral(".owner-");
constexpr qsizetype ownerNameLength = 32;

bool isOwnerName(QStringView name) {
    if (name.size() != ownerNameLength) return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// The owner an entry of the staging folder is named for ("<owner>.<rest>"), if any.
std::optional<QString> ownerOf(const QString& name) {
    if (name.size() <= ownerNameLength || name.at(ownerNameLength) != u'.') return std::nullopt;
    const QString owner = name.left(ownerNameLength);
    return isOwnerName(owner) ? std::optional(owner) : std::nullopt;
}

// This process's owner name and the lock files it holds, one per staging folder.
struct StagingOwner {
    pid_t process = ::getpid();
    QString name = QUuid::createUuid().toString(QUuid::Id128);
    std::map<QString, int> held; // staging folder → descriptor of its locked owner file
};

std::mutex stagingOwnerLock;

// This process's owner (a forked process is an owner of its own); stagingOwnerLock held.
StagingOwner& stagingOwner() {
    static StagingOwner* owner = nullptr; // kept to the process's end, with its locks
    if (!owner || owner->process != ::getpid()) owner = new StagingOwner;
    return *owner;
}

// Takes this process's owner lock in the folder when it does not hold it yet, and gives the
// owner's name; none when the lock cannot be held. The file is locked under a passing name and
// then renamed into place, so no other process ever finds it unlocked.
std::optional<QString> holdOwnerLock(const QString& stagingFolder) {
    // One lock per folder, however its path is spelt.
    const QString folder = QDir::cleanPath(QDir(stagingFolder).absolutePath());
    const std::lock_guard guard(stagingOwnerLock);
    StagingOwner& owner = stagingOwner();
    if (const auto held = owner.held.find(folder); held != owner.held.end()) {
        // Still in place, unless the folder was removed meanwhile: then it is made again.
        struct stat status {};
        if (::fstat(held->second, &status) == 0 && status.st_nlink > 0) return owner.name;
        ::close(held->second);
        owner.held.erase(held);
    }
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(ownerLockPrefix + owner.name));
    const QByteArray passing = path + ".new";
    const int descriptor =
        ::open(passing.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        qCWarning(logModel) << "could not make the staging owner file in" << folder;
        return std::nullopt;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::rename(passing.constData(), path.constData()) != 0) {
        qCWarning(logModel) << "could not hold the staging owner file in" << folder;
        ::unlink(passing.constData());
        ::close(descriptor);
        return std::nullopt;
    }
    owner.held.emplace(folder, descriptor);
    return owner.name;
}

// Whether the owner of that lock file still runs. When it does not, the file is left locked by
// the caller's descriptor (returned) until the caller has removed the owner's entries.
std::optional<int> lockOfEndedOwner(const fs::path& lockFile) {
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) return std::nullopt;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return descriptor;
}

// Whether the owner of that lock file in the folder still runs.
bool ownerRuns(const fs::path& folder, const QString& owner) {
    const fs::path lockFile = folder / toPath(ownerLockPrefix + owner);
    std::error_code ignored;
    if (fs::symlink_status(lockFile, ignored).type() != fs::file_type::regular) return false;
    if (const auto descriptor = lockOfEndedOwner(lockFile)) {
        ::close(*descriptor);
        return false;
    }
    return true;
}

// The staging folder's entry that marks a package as held by an owner.
const QString heldSuffix = QStringLiteral(".held");

void removeLeftover(const fs::path& entry) {
    std::error_code removed;
    fs::remove_all(entry, removed);
    if (removed)
        qCWarning(logModel) << "could not remove the staging leftover" << fromPath(entry);
    else
        qCInfo(logModel) << "removed the staging leftover" << fromPath(entry);
}

} // namespace

QString ProjectLibrary::newOwnedStagingFile(const QString& stagingFolder, const QString& suffix) {
    QDir().mkpath(stagingFolder);
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
    // Without the lock, a name of no owner: such a file is cleared only once it is old.
    const std::optional<QString> owner = holdOwnerLock(stagingFolder);
    return QDir(stagingFolder).filePath(owner ? *owner + QLatin1Char('.') + name : name);
}

bool ProjectLibrary::holdPackage(const QString& package) {
    const QFileInfo info(package);
    const std::optional<QString> owner = holdOwnerLock(info.absolutePath());
    if (!owner) return false;
    QFile mark(info.absoluteDir().filePath(*owner + QLatin1Char('.') + info.fileName() + heldSuffix));
    if (mark.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    qCWarning(logModel) << "could not mark" << package << "as held:" << mark.errorString();
    return false;
}

void ProjectLibrary::releasePackage(const QString& package) {
    const QFileInfo info(package);
    QString owner;
    {
        const std::lock_guard guard(stagingOwnerLock);
        owner = stagingOwner().name;
    }
    QFile::remove(info.absoluteDir().filePath(owner + QLatin1Char('.') + info.fileName() + heldSuffix));
}

bool ProjectLibrary::isPackageHeld(const QString& package) {
    const QFileInfo info(package);
    const QString suffix = QLatin1Char('.') + info.fileName() + heldSuffix;
    const QStringList marks = info.absoluteDir().entryList({QLatin1Char('*') + suffix},
                                                           QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    return std::ranges::any_of(marks, [&](const QString& mark) {
        const auto owner = ownerOf(mark);
        return owner && mark.size() == ownerNameLength + suffix.size() &&
               ownerRuns(toPath(info.absolutePath()), *owner);
    });
}

QStringList ProjectLibrary::heldPackages(const QString& stagingFolder) {
    const QDir folder(stagingFolder);
    QStringList held;
    for (const QString& mark : folder.entryList({QLatin1Char('*') + heldSuffix},
                                                QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const auto owner = ownerOf(mark);
        if (!owner) continue;
        const QString package = folder.filePath(
            mark.mid(ownerNameLength + 1, mark.size() - ownerNameLength - 1 - heldSuffix.size()));
        if (entryInsideFolder(stagingFolder, QFileInfo(package).fileName()) != EntryKind::folder) continue;
        if (ownerRuns(toPath(stagingFolder), *owner)) held.push_back(package);
    }
    held.sort();
    return held;
}

void ProjectLibrary::clearStagingLeftovers(const QString& stagingFolder, std::chrono::seconds age) {
    // A staging folder that is a link leads to a folder of someone's: nothing there is ours.
    if (!StorageLocations::isOwnFolder(stagingFolder)) {
        if (QFileInfo::exists(stagingFolder) || QFileInfo(stagingFolder).isSymLink())
            qCWarning(logModel) << "not clearing" << stagingFolder << "as it is not a folder of ours";
        return;
    }
    std::error_code error;
    const fs::path folder = toPath(stagingFolder);
    const auto now = std::chrono::system_clock::now();

    // Owners are looked at when an entry of theirs is met: a lock file that someone holds is an
    // owner that runs; one that can be taken is an owner that has ended, and it stays taken here
    // until the owner's entries are gone; none at all, an owner whose lock file went already.
    // (An owner names its entries only once its lock file is in place.)
    std::map<QString, int> ended;
    std::set<QString> running;
    // A package that a running capture holds is never touched, whatever it holds.
    std::set<QString> held;
    for (const QString& package : heldPackages(stagingFolder))
        held.insert(QFileInfo(package).fileName());
    const auto hasEnded = [&](const QString& owner) {
        if (running.contains(owner)) return false;
        if (ended.contains(owner)) return true;
        const fs::path lockFile = folder / toPath(ownerLockPrefix + owner);
        std::error_code ignored;
        if (fs::symlink_status(lockFile, ignored).type() == fs::file_type::not_found) return true;
        if (const auto descriptor = lockOfEndedOwner(lockFile)) {
            ended.emplace(owner, *descriptor);
            return true;
        }
        running.insert(owner);
        return false;
    };

    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        std::error_code ignored;
        const auto kind = it->symlink_status(ignored).type();
        if (kind != fs::file_type::regular && kind != fs::file_type::directory) continue;
        const QString name = fromPath(entry.filename());
        if (name.startsWith(ownerLockPrefix) && isOwnerName(QStringView(name).mid(ownerLockPrefix.size()))) {
            hasEnded(name.mid(ownerLockPrefix.size())); // an ended owner's file goes below
            continue;
        }
        if (const auto owner = ownerOf(name)) {
            if (hasEnded(*owner)) removeLeftover(entry);
            continue;
        }
        if (kind == fs::file_type::directory && held.contains(name)) continue;
        // A capture running or interrupted: recovery owns it.
        if (kind == fs::file_type::directory &&
            fs::symlink_status(entry / PackageLayout::sessionFile, ignored).type() !=
                fs::file_type::not_found)
            continue;
        const auto changed = latestChange(entry);
        if (!changed || now - *changed < age) continue;
        removeLeftover(entry);
    }

    for (const auto& [owner, descriptor] : ended) {
        std::error_code removed;
        fs::remove(folder / toPath(ownerLockPrefix + owner), removed);
        ::close(descriptor);
    }
}

std::expected<QString, PackageError> ProjectLibrary::newStagingPackage() {
    return newStagingPackage(StorageLocations::shared().stagingFolder());
}

std::expected<QString, PackageError> ProjectLibrary::newStagingPackage(const QString& stagingFolder) {
    const QString name =
        uuidToJsonText(QUuid::createUuid()) + QLatin1Char('.') + QLatin1String(PackageLayout::extension);
    const QString package = QDir(stagingFolder).filePath(name);
    std::error_code error;
    fs::create_directories(toPath(package), error);
    if (error) return std::unexpected(fileSystemError(QStringLiteral("Could not make"), package, error));
    return package;
}

QString ProjectLibrary::freeName(const QString& folder, const QString& displayName,
                                 const QString& extension) {
    const QString base = safeFileName(displayName);
    const QDir dir(folder);
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? base + QLatin1Char('.') + extension
                        : QStringLiteral("%1 %2.%3").arg(base, QString::number(number), extension);
        if (!existsAt(dir.filePath(candidate))) return dir.filePath(candidate);
    }
}

std::expected<QString, PackageError> ProjectLibrary::movePackage(const QString& source,
                                                                 const QString& destinationFolder,
                                                                 const QString& displayName,
                                                                 const QString& extension) {
    std::error_code error;
    fs::create_directories(toPath(destinationFolder), error);
    if (error) {
        const QString item = safeFileName(displayName) + QLatin1Char('.') + extension;
        if (auto problem = folderProblem(nearestExistingFolder(destinationFolder), item))
            return std::unexpected(*problem);
        return std::unexpected(fileSystemError(QStringLiteral("Could not make"), destinationFolder, error));
    }
    const QString destination = freeName(destinationFolder, displayName, extension);
    if (auto moved = safeMove(source, destination); !moved) return std::unexpected(moved.error());
    return destination;
}

std::expected<void, PackageError> ProjectLibrary::safeMove(const QString& source,
                                                           const QString& destination) {
    auto placed = placeItem(source, destination);
    if (!placed) return std::unexpected(placementFailure(source, destination, placed.error()));
    if (*placed) removeQuietly(source); // best effort: the copy is whole and in place
    return {};
}

std::expected<void, PackageError> ProjectLibrary::replaceItem(const QString& destination,
                                                              const QString& source) {
    const QFileInfo target(destination);
    const QDir folder = target.absoluteDir();
    // Puts the source at the destination (see placeItem); says whether it was copied, and so is
    // still there.
    const auto place = [&]() -> std::expected<bool, PackageError> {
        auto placed = placeItem(source, destination);
        if (!placed) return std::unexpected(placementFailure(source, destination, placed.error()));
        return *placed;
    };
    if (!existsAt(destination)) {
        auto copied = place();
        if (!copied) return std::unexpected(copied.error());
        if (*copied) removeQuietly(source);
        return {};
    }

    // The earlier item is set aside (under its own name inside a hidden holder, so that it keeps
    // its name in the Trash) and stays there until the new one is in place.
    const QString holder =
        folder.filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".earlier-") +
                        uuidToJsonText(QUuid::createUuid()).left(8));
    const QString aside = QDir(holder).filePath(target.fileName());
    if (!QDir().mkdir(holder)) {
        if (auto problem = folderProblem(folder.path(), destination)) return std::unexpected(*problem);
        return std::unexpected(PackageError{QStringLiteral("Could not make %1").arg(holder)});
    }
    const auto dropHolder = [&] { QDir().rmdir(holder); };
    if (auto error = renameWithoutReplacing(destination, aside)) {
        dropHolder();
        return std::unexpected(fileSystemError(QStringLiteral("Could not move"), destination, error));
    }
    auto copied = place();
    if (!copied) {
        renameWithoutReplacing(aside, destination);
        dropHolder();
        return std::unexpected(copied.error());
    }
    if (auto trashed = nembor::moveToTrash(aside); !trashed) {
        // Everything goes back as it was: the new item to its source, the earlier one to its name.
        if (*copied)
            removeQuietly(destination);
        else
            renameWithoutReplacing(destination, source);
        renameWithoutReplacing(aside, destination);
        dropHolder();
        qCWarning(logModel) << "cannot move to the trash:" << destination;
        //: An earlier export could not be moved to the Trash, so the new one did not take its place; %1 is
        //: its name
        return std::unexpected(PackageError{
            QCoreApplication::translate("ProjectLibrary",
                                        "\"%1\" could not be moved to the Trash, so it was not replaced.")
                .arg(target.fileName())});
    }
    dropHolder();
    if (*copied) removeQuietly(source);
    return {};
}

std::expected<void, PackageError>
ProjectLibrary::ensureDownloaded(const QString& package, const std::function<void()>& onDownloadStart) {
    const QDir dir(package);
    const QStringList needed{package, dir.filePath(QLatin1String(PackageLayout::recordingFile)),
                             dir.filePath(QLatin1String(PackageLayout::pointerFile)),
                             dir.filePath(QLatin1String(PackageLayout::projectFile))};
    // Every file is local on this system; nothing is ever missing, so nothing is downloaded.
    for (const QString& file : needed)
        if (!isDownloaded(file)) {
            if (onDownloadStart) onDownloadStart();
            return std::unexpected(PackageError{QStringLiteral("%1 is not on this computer.").arg(file)});
        }
    return {};
}

void ProjectLibrary::moveToTrash(const QString& location) {
    const QString package = PackageWindows::standardizedPath(location);
    // A window that stays open (it asks about a running export first) keeps its package.
    if (!PackageWindows::closeGuideWindow(package) || !PackageWindows::closeEditorWindow(package)) return;
    if (auto trashed = nembor::moveToTrash(package); !trashed) {
        qCWarning(logModel) << "cannot move to the trash:" << package;
        //: Alert text when a project could not be moved to the Trash; %1 is its folder
        if (alert_)
            alert_(QCoreApplication::translate("ProjectLibrary", "\"%1\" could not be moved to the Trash.")
                       .arg(QFileInfo(package).fileName()));
    }
    reload();
}

double ProjectLibrary::thumbnailTime(double duration) {
    return std::min(duration * 0.5, 1.0);
}

void ProjectLibrary::makeThumbnail(const QString& package, double duration) {
    const QDir dir(package);
    if (entryInsideFolder(package, QLatin1String(PackageLayout::recordingFile)) != EntryKind::file) return;
    VideoFrameReaderSettings settings;
    settings.maximumSize = QSize(640, 640);
    settings.appliesPreferredTransform = true;
    auto reader = VideoFrameReader::open(dir.filePath(QLatin1String(PackageLayout::recordingFile)), settings);
    if (!reader) return;
    auto frame = (*reader)->frameAt(MediaTime::fromSeconds(thumbnailTime(duration)));
    if (!frame || frame->image.isNull()) return;
    (void)writeImageFile(frame->image.convertToFormat(QImage::Format_RGB32),
                         dir.filePath(QLatin1String(PackageLayout::thumbnailFile)), "jpg", 80);
}

std::expected<void, PackageError>
ProjectLibrary::writeCompactJson(const QJsonValue& value, const QString& package, const QString& fileName) {
    auto written = writeFileAtomically(QDir(package).filePath(fileName), compactJsonBytes(value));
    if (!written) return std::unexpected(PackageError{written.error().message});
    return {};
}

std::expected<void, PackageError> ProjectLibrary::writeWindowLog(const WindowLog& log,
                                                                 const QString& package) {
    auto written =
        writeFileAtomically(QDir(package).filePath(QLatin1String(PackageLayout::windowsFile)), log.encoded());
    if (!written) return std::unexpected(PackageError{written.error().message});
    return {};
}

QString ProjectLibrary::olderProjectsFolder() {
    return StorageLocations::shared().environment().applicationSupportFolder + QStringLiteral("/Projects");
}

void ProjectLibrary::migrateOlderProjects(const QString& destinationFolder) {
    migrateOlderProjects(destinationFolder, olderProjectsFolder());
}

namespace {

// The names in a folder, hidden ones included; nothing when the folder cannot be listed.
std::optional<QStringList> listNames(const QString& folder) {
    std::error_code error;
    fs::directory_iterator it(toPath(folder), error);
    if (error) return std::nullopt;
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(error))
        names.append(fromPath(it->path().filename()));
    if (error) return std::nullopt;
    return names;
}

} // namespace

void ProjectLibrary::migrateOlderProjects(const QString& destinationFolder, const QString& olderFolder) {
    const auto names = listNames(olderFolder);
    if (!names) return;
    const QDir older(olderFolder);
    for (const QString& name : *names) {
        if (!uuidFromJsonText(name)) continue;
        auto bytes =
            readWholeFile(older.filePath(name + QLatin1Char('/') + QLatin1String(PackageLayout::projectFile)),
                          qint64(16) << 20);
        if (!bytes) continue;
        auto project = decode<Project>(*bytes);
        if (!project) continue;
        (void)movePackage(older.filePath(name), destinationFolder, project->name,
                          QLatin1String(PackageLayout::extension));
    }
    // The folder goes only when a listing that succeeded shows nothing left but the file
    // manager's own ".DS_Store"; a folder that cannot be listed may still hold projects.
    const auto left = listNames(olderFolder);
    if (!left) return;
    const bool empty = std::all_of(left->begin(), left->end(),
                                   [](const QString& n) { return n == QLatin1String(".DS_Store"); });
    if (empty) removeQuietly(olderFolder);
}

} // namespace nembor
