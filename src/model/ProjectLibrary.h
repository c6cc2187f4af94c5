#pragma once

// The library of packages in the projects folder, and the operations on whole packages.
//
// ProjectLibrary::shared() lists the project packages ("kavrelnembor") and guide packages
// ("kavrelguide") of the projects folder for the home window, newest first, and keeps the list
// current: it reloads whenever the storage locations announce a change. Listing reads each package
// only as far as a card needs (the project record, or the guide's title, date and step count).
//
// The package operations (new staging package, moves under free names, moves across volumes
// through a hidden ".partial" sibling, exports put in place, the Trash, the thumbnail, the window
// log and audio levels, and the migration of the earlier version's project folders) are static
// and keep no state between calls.
//
// Threads: the instance (items, loading, reload, moveToTrash) lives on the main thread. scan,
// libraryItem and every static package operation but moveToTrash run on any thread and touch no
// shared state; the moves copy whole packages across volumes, so callers run them off the main
// thread.

#include "model/GuideSummary.h"
#include "model/Project.h"
#include "model/WindowLog.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace nembor {

// A project package opened for editing: its folder and its decoded "project.json".
struct ProjectFile {
    QString url; // the package folder
    Project project;

    // The standardized path of the package.
    QString id() const;
    bool operator==(const ProjectFile& other) const { return url == other.url && project == other.project; }
};

// One card of the home window.
struct LibraryItem {
    QString url;                       // the package folder
    std::optional<ProjectFile> file;   // a project package whose record was read
    QDateTime created;                 // the package's own date, else the folder's creation date
    std::optional<GuideSummary> guide; // a guide package whose "guide.json" was read
    bool hasGuide = false;             // a project package with "Guide/guide.json"

    QString id() const;
    bool operator==(const LibraryItem&) const = default;
};

// Why a package operation failed: the file system's own sentence.
struct PackageError {
    QString message;
};

class ProjectLibrary : public QObject {
    Q_OBJECT

public:
    explicit ProjectLibrary(QObject* parent = nullptr);
    ~ProjectLibrary() override;

    // The application's library, made on first use; it reloads on StorageLocations::didChange.
    static ProjectLibrary& shared();

    const std::vector<LibraryItem>& items() const { return items_; }
    bool loading() const { return loading_; }

    // Starts a listing of the projects folder of the shared storage locations on a background
    // thread and publishes it into items(). A newer reload drops the list of an older one.
    void reload();
    void reload(const QString& folder);

    // The shared coders of every package JSON file but "windows.json" and "audio-levels.json":
    // indented, keys sorted, dates ISO 8601 in UTC.
    template <class T> static QByteArray encode(const T& value) { return encodePackageJson(value); }
    template <class T> static JsonResult<T> decode(const QByteArray& bytes) {
        return decodeJsonBytes<T>(bytes);
    }

    // Gives the listed guide package its new summary at once (a guide window saved its title or
    // steps), announcing the change; the next listing reads the same from "guide.json". Nothing
    // when the package is not listed or its summary is the same.
    void noteGuideSaved(const QString& package, const GuideSummary& summary);

    // Lists one folder, newest first (equal dates keep the listing order). Hidden entries, entries
    // without a package extension and project packages whose record cannot be read are left out.
    // An unreadable folder gives an empty list.
    static std::vector<LibraryItem> scan(const QString& folder);
    // Reads one package; nothing for a project package without a readable "project.json". No
    // entry of the package that is a link is read (see openInsideFolder).
    static std::optional<LibraryItem> libraryItem(const QString& package);
    // The names of the package's entries that are symbolic links, sorted: none of them is opened.
    static QStringList linkedEntries(const QString& package);
    // The record of a project package being opened for editing. Fails with a sentence when
    // "project.json" cannot be read (a link counts as unreadable), or when "recording.mov" is a
    // link: a project whose recording stands elsewhere is not opened at all.
    static std::expected<Project, PackageError> readProject(const QString& package);
    // The file system's creation date, or the most distant past date when it cannot be read.
    static QDateTime creationDate(const QString& path);
    static QDateTime distantPast();
    // False only for a cloud item whose content is not on this computer; there are no such items
    // here, so every file counts as present.
    static bool isDownloaded(const QString& path);

    // A new empty package "<UUID>.kavrelnembor" in the staging folder.
    static std::expected<QString, PackageError> newStagingPackage();
    static std::expected<QString, PackageError> newStagingPackage(const QString& stagingFolder);

    // A path for a new file of this process in the staging folder (made when missing), named
    // "<owner>.<UUID><suffix>". The owner is this process: it holds a lock on the staging folder's
    // file ".owner-<owner>" for as long as it runs, so every process of the application can tell
    // that the file is still being made, whatever its age and wherever in the folder it is renamed
    // to under the same prefix. Once the process has ended (killed or not), the lock is gone and
    // clearStagingLeftovers removes the file at once. When the lock cannot be held, the name is
    // "<UUID><suffix>" and the file is cleared by its age alone.
    static QString newOwnedStagingFile(const QString& stagingFolder, const QString& suffix);

    // Marks a package in the staging folder as in use by this process (a capture writing into it)
    // until releasePackage: the staging folder's entry "<owner>.<package name>.held" of this
    // process's owner (see newOwnedStagingFile). While this process runs, every process of the
    // application finds the package held (isPackageHeld), this one included; once it has ended,
    // killed or not, the package is free again and clearStagingLeftovers removes the entry.
    // False when the mark cannot be made.
    static bool holdPackage(const QString& package);
    // Ends this process's hold of the package (at the path it was held at).
    static void releasePackage(const QString& package);
    // Whether a process that still runs holds the package.
    static bool isPackageHeld(const QString& package);
    // The packages of the folder that a running process holds, sorted.
    static QStringList heldPackages(const QString& stagingFolder);

    // Removes what killed runs left in the staging folder: at once, every entry named for an
    // owner that no longer runs (see newOwnedStagingFile) and that owner's lock file; and of the
    // other entries, files (partial movies and pictures of exports, staged captions, temporaries)
    // and folders (packages, guide copies and exports being made) that nothing has touched for
    // `age`. An entry of an owner that still runs is never removed, nor a package that a running
    // process holds (holdPackage), nor a folder holding a session marker: it is a capture still
    // running or an interrupted session that recovery offers.
    // Links in the folder are left alone, and nothing is followed out of it; a staging folder that
    // is not a folder of ours (StorageLocations::isOwnFolder) is not cleared at all.
    static void clearStagingLeftovers(const QString& stagingFolder,
                                      std::chrono::seconds age = staleTemporaryAge);

    // The first of "<name>.<ext>", "<name> 2.<ext>", "<name> 3.<ext>" … at whose path nothing
    // exists, the name being safeFileName of the display name.
    static QString freeName(const QString& folder, const QString& displayName, const QString& extension);
    // Moves a package into the folder (made when missing) under a free name; gives its new path.
    // On failure the source stays where it was.
    static std::expected<QString, PackageError> movePackage(const QString& source,
                                                            const QString& destinationFolder,
                                                            const QString& displayName,
                                                            const QString& extension);
    // Moves a file or folder. A rename where one can be made; where it cannot because the two lie
    // on different mounts (EXDEV: another volume, or a bind mount of the same one), a copy into the
    // hidden sibling ".<name>.partial" that takes the final name at the end, after which the source
    // is removed. The destination appears only complete; an existing destination is never
    // replaced. A destination folder that is missing or read-only is named in a sentence of its
    // own (movePackage's and replaceItem's too).
    static std::expected<void, PackageError> safeMove(const QString& source, const QString& destination);
    // Puts a finished file in place of whatever is at the destination; the old item goes to the
    // Trash. The old item is only set aside until the new one is in place; when the new one
    // cannot be placed, or the Trash refuses the old one, everything is put back and the call
    // fails with a sentence.
    static std::expected<void, PackageError> replaceItem(const QString& destination, const QString& source);
    // Brings the files a project needs onto this computer before it opens. Every file is local
    // here, so this returns at once without calling onDownloadStart.
    static std::expected<void, PackageError> ensureDownloaded(const QString& package,
                                                              const std::function<void()>& onDownloadStart);

    // Closes the package's guide and project windows, moves it to the Trash (an alert tells of a
    // failure) and reloads the library. Nothing moves while one of the windows stays open.
    void moveToTrash(const QString& package);
    // How a failed Trash move is told; the application installs a warning box at start-up.
    void setAlert(std::function<void(const QString& message)> alert) { alert_ = std::move(alert); }

    // "thumbnail.jpg": the picture of "recording.mov" at min(duration / 2, 1) s, at most 640 × 640
    // pixels, JPEG quality 0.8. Fails silently: the package then has no thumbnail.
    static void makeThumbnail(const QString& package, double duration);
    static double thumbnailTime(double duration);

    // "windows.json", compact, written atomically.
    static std::expected<void, PackageError> writeWindowLog(const WindowLog& log, const QString& package);
    // "audio-levels.json", compact, written atomically; the analysis is passed through untouched.
    template <class T>
    static std::expected<void, PackageError> writeAudioLevels(const T& analysis, const QString& package) {
        return writeCompactJson(encodeJson(analysis), package, QStringLiteral("audio-levels.json"));
    }

    // Turns the project folders of the earlier version (named by UUID, holding "project.json")
    // into packages in the destination folder. What cannot be moved stays; the older folder is
    // removed only when a listing shows nothing left in it.
    static void migrateOlderProjects(const QString& destinationFolder);
    static void migrateOlderProjects(const QString& destinationFolder, const QString& olderProjectsFolder);
    // "Projects" in the application's data folder.
    static QString olderProjectsFolder();

Q_SIGNALS:
    void itemsChanged();
    void loadingChanged();

private:
    static std::expected<void, PackageError> writeCompactJson(const QJsonValue& value, const QString& package,
                                                              const QString& fileName);
    void publish(std::uint64_t generation, std::vector<LibraryItem> items);

    std::vector<LibraryItem> items_;
    bool loading_ = false;
    std::uint64_t generation_ = 0; // the newest reload; older ones drop their lists
    std::function<void(const QString&)> alert_;
};

} // namespace nembor
