#pragma once

// Where things are kept: the projects folder (what the library lists and where finished captures
// go), the export folder (absent until the user picks one), the staging folder (where new
// captures, exports and temporary files are made before they move into place) and the folder of
// earlier versions. A folder the user chose is stored in the user defaults as a bookmark: the
// folder's absolute path as data, stale when the folder is gone.
//
// With "KAVREL_NEMBOR_PROJECTS" set, that folder serves as projects and export folder, holds the
// staging folder and the stored bookmarks are not used for the whole run.
//
// Threads: main thread only. Properties announce a change only when the value differs.

#include "platform/core/Json.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/FolderPanelRequest.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace nembor {

class StorageLocations : public QObject {
    Q_OBJECT

public:
    enum class Kind { projects, exports };

    // The fixed places of this computer; tests give their own.
    struct Environment {
        std::optional<QString> projectsOverride; // "KAVREL_NEMBOR_PROJECTS", absolute
        QString documentsFolder;                 // the XDG documents folder
        QString applicationSupportFolder;        // ~/.local/share/KavrelNembor
        QString cachesFolder;                    // ~/.cache/KavrelNembor
        QString moviesFolder;                    // the XDG videos folder
        QString realHomeFolder;                  // the account's home folder

        static Environment current();
    };

    using FolderPanel = FolderPanelFunction;

    // The panel that the shared instance shows; the application installs its widget panel at
    // start-up, before the shared instance is first used. Without one, choosing a folder ends as
    // if the user cancelled.
    static void setSharedFolderPanel(FolderPanel panel);

    // Start-up: the stored bookmarks are restored (or the override taken) and the projects folder
    // is made. Never announces didChange().
    explicit StorageLocations(SettingsStore& defaults, Environment environment = Environment::current(),
                              FolderPanel panel = {}, QObject* parent = nullptr);

    // The application's instance over the shared user defaults, made on first use.
    static StorageLocations& shared();

    // The one-time launch step for the hint about earlier projects; runs before the instance is
    // made. usedBefore: whether the application was used at an earlier launch.
    static void migrateDefaults(SettingsStore& defaults, bool usedBefore);

    static QString bookmarkKey(Kind kind);

    QString projectsFolder() const { return projectsFolder_; }
    std::optional<QString> exportFolder() const { return exportFolder_; }
    std::optional<QString> problem() const { return problem_; }
    bool showsEarlierProjectsHint() const { return showsEarlierProjectsHint_; }
    // The folder of the kind that is current and reachable, if any.
    std::optional<QString> accessedFolder(Kind kind) const;

    const Environment& environment() const { return environment_; }
    std::optional<QString> environmentProjectsFolder() const { return environment_.projectsOverride; }
    QString defaultProjectsFolder() const;
    // "Staging" in the application's folder (in the projects folder with the override), made with
    // its parents on every call; a failure is left to whoever writes there. When "Staging" is not
    // a folder of ours (a link to another folder, a file, a folder of another account), nothing
    // in it is touched: the first of "Staging 2", "Staging 3" … that is one, or can be made,
    // serves instead, at every call and every start while that lasts.
    QString stagingFolder() const;
    // Why stagingFolder() is not "Staging", as a sentence; nothing when it is.
    std::optional<QString> stagingProblem() const;
    // True for a folder of this account's own: a real folder, not a link to one, owned by the
    // account the program runs as.
    static bool isOwnFolder(const QString& path);
    QString earlierProjectsFolder() const;
    bool usesDefaultProjectsFolder() const;
    QString projectsFolderLabel() const;
    // The cleaned path with the home folder written "~".
    QString displayPath(const QString& path) const;

    // Lets the user pick a folder for the kind and makes it current. The completion receives the
    // folder, or nothing when the user cancelled (then nothing changes).
    void choose(Kind kind, QWidget* window = nullptr, std::optional<QString> startingFolder = std::nullopt,
                std::function<void(std::optional<QString>)> completion = {});
    void dismissEarlierProjectsHint();
    void resetProjectsFolder();

    // The stored folder of the kind, or nothing; sets problem() when a stored folder is unusable.
    // The bookmark itself is kept, so that a folder that was away comes back at a later start.
    std::optional<QString> resolveBookmark(Kind kind);
    void saveBookmark(const QString& folder, Kind kind);
    void setFolder(const QString& folder, Kind kind, bool notify);

Q_SIGNALS:
    void projectsFolderChanged();
    void exportFolderChanged();
    void problemChanged();
    void showsEarlierProjectsHintChanged();
    // "StorageLocationsDidChange": a folder was chosen or the projects folder reset.
    void didChange();

private:
    void setProjectsFolder(const QString& folder);
    void setExportFolder(const std::optional<QString>& folder);
    void setProblem(const std::optional<QString>& problem);
    void setShowsEarlierProjectsHint(bool shows);
    // Holds the folder for the kind when it can be used (reachable, or not there yet).
    void startAccess(const QString& folder, Kind kind);

    SettingsStore& defaults_;
    Environment environment_;
    FolderPanel panel_;
    QString projectsFolder_;
    std::optional<QString> exportFolder_;
    std::optional<QString> problem_;
    bool showsEarlierProjectsHint_ = false;
    std::map<Kind, QString> accessing_;
};

constexpr auto jsonCases(std::type_identity<StorageLocations::Kind>) {
    using K = StorageLocations::Kind;
    return std::array{JsonCase<K>{K::projects, "projects"}, JsonCase<K>{K::exports, "exports"}};
}

} // namespace nembor
