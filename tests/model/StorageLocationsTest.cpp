#include "model/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nembor {
namespace {

using Kind = StorageLocations::Kind;

const QString projectsUnreachable = QStringLiteral("The folder chosen for projects cannot be reached, so new "
                                                   "projects are kept in Kavrel Nembor. Choose it again "
                                                   "in Settings when it is available.");
const QString exportsUnreachable =
    QStringLiteral("The folder chosen for exports cannot be reached. The next export asks where to save.");
const QString folderMissing =
    QStringLiteral("A folder chosen in Settings is missing. Choose it again in Settings > Storage.");

// A home folder with its own user defaults and a panel that answers as the test says.
struct Fixture {
    QTemporaryDir root;
    SettingsStore defaults{root.filePath(QStringLiteral("config/test.conf"))};
    StorageLocations::Environment environment;
    std::optional<QString> panelAnswer;
    std::vector<FolderPanelRequest> requests;

    Fixture() {
        environment.realHomeFolder = root.path();
        environment.documentsFolder = root.filePath(QStringLiteral("Documents"));
        environment.applicationSupportFolder = root.filePath(QStringLiteral(".local/share/KavrelNembor"));
        environment.cachesFolder = root.filePath(QStringLiteral(".cache/KavrelNembor"));
        environment.moviesFolder = root.filePath(QStringLiteral("Videos"));
    }
    QString folder(const char* name) {
        const QString path = root.filePath(QString::fromUtf8(name));
        QDir().mkpath(path);
        return path;
    }
    std::unique_ptr<StorageLocations> make() {
        return std::make_unique<StorageLocations>(
            defaults, environment, [this](const FolderPanelRequest& r, QWidget*, FolderPanelCompletion done) {
                requests.push_back(r);
                done(panelAnswer);
            });
    }
};

TEST(StorageLocations, WithoutStoredFoldersTheDefaultsHold) {
    Fixture f;
    auto s = f.make();
    EXPECT_EQ(s->projectsFolder(), f.environment.documentsFolder);
    EXPECT_TRUE(QDir(s->projectsFolder()).exists());
    EXPECT_FALSE(s->exportFolder().has_value());
    EXPECT_FALSE(s->problem().has_value());
    EXPECT_TRUE(s->usesDefaultProjectsFolder());
    EXPECT_EQ(s->projectsFolderLabel(), QStringLiteral("In Nembor on this computer"));
    EXPECT_EQ(s->stagingFolder(), f.root.filePath(QStringLiteral(".local/share/KavrelNembor/Staging")));
    EXPECT_TRUE(QDir(s->stagingFolder()).exists());
    EXPECT_EQ(s->earlierProjectsFolder(), f.root.filePath(QStringLiteral("Videos/Kavrel Nembor")));
}

TEST(StorageLocations, EnvironmentFolderServesForEverythingAndBookmarksAreIgnored) {
    Fixture f;
    const QString chosen = f.folder("Chosen");
    f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), chosen.toUtf8());
    f.defaults.setBytes(QStringLiteral("exportsFolderBookmark"), QByteArray("not a path"));
    const QString shared = f.root.filePath(QStringLiteral("Shared"));
    f.environment.projectsOverride = shared;
    auto s = f.make();
    EXPECT_EQ(s->projectsFolder(), shared);
    EXPECT_EQ(s->exportFolder(), shared);
    EXPECT_FALSE(s->problem().has_value());
    EXPECT_FALSE(QDir(shared).exists()); // start-up makes nothing
    EXPECT_EQ(s->defaultProjectsFolder(), shared);
    EXPECT_EQ(s->projectsFolderLabel(), QStringLiteral("In Nembor on this computer"));
    EXPECT_EQ(s->stagingFolder(), shared + QStringLiteral("/Staging"));
    EXPECT_TRUE(QDir(shared + QStringLiteral("/Staging")).exists());
}

// "Staging" in the application's folder made a link to a folder of the person's (or a file): the
// folder is not ours, so a fresh one of our own serves instead, and the reason is told.
TEST(StorageLocations, AStagingFolderThatIsNotOursGivesWayToAFreshOne) {
    Fixture f;
    const QString documents = f.folder("Documents/Mine");
    const QString support = f.folder(".local/share/KavrelNembor");
    ASSERT_TRUE(QFile::link(documents, support + QStringLiteral("/Staging")));
    QFile plain(support + QStringLiteral("/Staging 2"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    auto s = f.make();
    const QString fresh = support + QStringLiteral("/Staging 3");
    EXPECT_EQ(s->stagingFolder(), fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir() && !QFileInfo(fresh).isSymLink());
    EXPECT_EQ(
        s->stagingProblem(),
        QStringLiteral("The staging folder “%1” is not a folder of Kavrel Nembor’s, so a new one is used.")
            .arg(QStringLiteral("~/.local/share/KavrelNembor/Staging")));
    EXPECT_TRUE(QDir(documents).isEmpty());
    // The same folder at every call and at the next start.
    EXPECT_EQ(s->stagingFolder(), fresh);
    EXPECT_EQ(f.make()->stagingFolder(), fresh);

    // A staging folder of our own is no problem.
    Fixture g;
    EXPECT_FALSE(g.make()->stagingProblem());
}

TEST(StorageLocations, EnvironmentVariableIsReadAsAnAbsoluteFolder) {
    const QByteArray old = qgetenv("KAVREL_NEMBOR_PROJECTS");
    qputenv("KAVREL_NEMBOR_PROJECTS", "/srv/nembor/../projects/");
    EXPECT_EQ(StorageLocations::Environment::current().projectsOverride, QStringLiteral("/srv/projects"));
    qputenv("KAVREL_NEMBOR_PROJECTS", "");
    EXPECT_FALSE(StorageLocations::Environment::current().projectsOverride.has_value());
    qunsetenv("KAVREL_NEMBOR_PROJECTS");
    EXPECT_FALSE(StorageLocations::Environment::current().projectsOverride.has_value());
    if (!old.isNull()) qputenv("KAVREL_NEMBOR_PROJECTS", old);
}

TEST(StorageLocations, StoredFoldersAreRestoredOrExplained) {
    {
        Fixture f;
        const QString projects = f.folder("Work/Projects");
        const QString exports = f.folder("Exports");
        f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), projects.toUtf8());
        f.defaults.setBytes(QStringLiteral("exportsFolderBookmark"), exports.toUtf8());
        auto s = f.make();
        EXPECT_EQ(s->projectsFolder(), projects);
        EXPECT_EQ(s->exportFolder(), exports);
        EXPECT_EQ(s->accessedFolder(Kind::projects), projects);
        EXPECT_FALSE(s->problem().has_value());
        EXPECT_EQ(s->projectsFolderLabel(), QStringLiteral("~/Work/Projects"));
    }
    {
        // Both unreachable: the exports sentence replaces the projects one.
        Fixture f;
        QFile file(f.root.filePath(QStringLiteral("a-file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), QByteArray("relative/folder"));
        f.defaults.setBytes(QStringLiteral("exportsFolderBookmark"), file.fileName().toUtf8());
        auto s = f.make();
        EXPECT_EQ(s->projectsFolder(), f.environment.documentsFolder);
        EXPECT_FALSE(s->exportFolder().has_value());
        EXPECT_EQ(s->problem(), exportsUnreachable);
        EXPECT_EQ(s->resolveBookmark(Kind::projects), std::nullopt);
        EXPECT_EQ(s->problem(), projectsUnreachable);
    }
    {
        // A folder that is gone: the missing sentence, the default folder, the bookmark kept.
        Fixture f;
        const QByteArray gone = f.root.filePath(QStringLiteral("Gone")).toUtf8();
        f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), gone);
        auto s = f.make();
        EXPECT_EQ(s->problem(), folderMissing);
        EXPECT_EQ(s->projectsFolder(), f.environment.documentsFolder);
        EXPECT_EQ(f.defaults.bytesValue(QStringLiteral("projectsFolderBookmark")), gone);
    }
}

TEST(StorageLocations, ChoosingAFolderAppliesItAndCancellingChangesNothing) {
    Fixture f;
    f.defaults.setBytes(QStringLiteral("exportsFolderBookmark"), QByteArray("bad"));
    f.defaults.setBool(QStringLiteral("showEarlierProjectsHint"), true);
    auto s = f.make();
    ASSERT_EQ(s->problem(), exportsUnreachable);
    ASSERT_TRUE(s->showsEarlierProjectsHint());
    int announced = 0;
    QObject::connect(s.get(), &StorageLocations::didChange, [&] { ++announced; });
    std::vector<std::optional<QString>> completed;
    auto done = [&](std::optional<QString> folder) { completed.push_back(folder); };

    // Cancelled: nothing changes, nothing is announced.
    s->choose(Kind::projects, nullptr, std::nullopt, done);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(completed, (std::vector<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(s->problem(), exportsUnreachable);
    EXPECT_TRUE(s->showsEarlierProjectsHint());
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("projectsFolderBookmark")));
    EXPECT_EQ(f.requests.back().startFolder, QString()); // the default projects folder: the desktop's place
    EXPECT_EQ(f.requests.back().prompt, QStringLiteral("Choose"));
    EXPECT_EQ(
        f.requests.back().message,
        QStringLiteral("Choose where new projects are saved. Cloud folders and network drives work too."));

    // An export folder clears the problem but not the hint.
    const QString exports = f.folder("Exports");
    f.panelAnswer = exports;
    s->choose(Kind::exports, nullptr, std::nullopt, done);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(completed.back(), exports);
    EXPECT_EQ(s->exportFolder(), exports);
    EXPECT_FALSE(s->problem().has_value());
    EXPECT_TRUE(s->showsEarlierProjectsHint());
    EXPECT_EQ(f.defaults.bytesValue(QStringLiteral("exportsFolderBookmark")), exports.toUtf8());
    EXPECT_EQ(f.requests.back().message,
              QStringLiteral("Choose where exported videos and guides are saved."));

    // A projects folder also hides the hint for good; the next panel starts there.
    const QString projects = f.folder("Projects");
    f.panelAnswer = projects;
    s->choose(Kind::projects);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(s->projectsFolder(), projects);
    EXPECT_FALSE(s->showsEarlierProjectsHint());
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("showEarlierProjectsHint")), false);
    f.panelAnswer.reset();
    s->choose(Kind::exports, nullptr, QStringLiteral("/start/here"));
    EXPECT_EQ(f.requests.back().startFolder, QStringLiteral("/start/here"));
    s->choose(Kind::projects);
    EXPECT_EQ(f.requests.back().startFolder, projects);

    // A later start restores both folders.
    auto again = f.make();
    EXPECT_EQ(again->projectsFolder(), projects);
    EXPECT_EQ(again->exportFolder(), exports);
}

TEST(StorageLocations, ResettingGoesBackToTheDefaultFolderAndKeepsTheProblem) {
    Fixture f;
    const QString projects = f.folder("Projects");
    f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), projects.toUtf8());
    f.defaults.setBytes(QStringLiteral("exportsFolderBookmark"), QByteArray("bad"));
    auto s = f.make();
    int announced = 0, projectsChanged = 0;
    QObject::connect(s.get(), &StorageLocations::didChange, [&] { ++announced; });
    QObject::connect(s.get(), &StorageLocations::projectsFolderChanged, [&] { ++projectsChanged; });
    QDir(f.environment.documentsFolder).removeRecursively();

    s->resetProjectsFolder();
    EXPECT_EQ(s->projectsFolder(), f.environment.documentsFolder);
    EXPECT_TRUE(QDir(f.environment.documentsFolder).exists());
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("projectsFolderBookmark")));
    EXPECT_EQ(s->problem(), exportsUnreachable);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(projectsChanged, 1);

    // Setting the current folder again announces no property change.
    s->setFolder(f.environment.documentsFolder, Kind::projects, false);
    EXPECT_EQ(projectsChanged, 1);
    EXPECT_EQ(announced, 1);
}

TEST(StorageLocations, DisplayPathWritesTheHomeFolderAsTilde) {
    Fixture f;
    f.environment.realHomeFolder = QStringLiteral("/Users/ann");
    f.environment.projectsOverride = QStringLiteral("/Users/ann/Movies");
    auto s = f.make();
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/ann/Movies/Clips", "~/Movies/Clips"},
        {"/Users/ann/Movies/./x/../Clips/", "~/Movies/Clips"},
        {"/Users/ann", "/Users/ann"},
        {"/Users/anne/x", "/Users/anne/x"},
        {"/srv/data", "/srv/data"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(s->displayPath(QString::fromUtf8(path)), QString::fromUtf8(shown)) << path;
}

TEST(StorageLocations, MigrationRunsItsStepOnce) {
    {
        Fixture f;
        StorageLocations::migrateDefaults(f.defaults, true);
        EXPECT_EQ(f.defaults.boolValue(QStringLiteral("showEarlierProjectsHint")), true);
        EXPECT_EQ(f.defaults.boolValue(QStringLiteral("storageWithoutPresetFolders")), true);
        EXPECT_TRUE(f.make()->showsEarlierProjectsHint());
    }
    {
        Fixture f; // first launch: never the hint, and a later launch changes nothing
        StorageLocations::migrateDefaults(f.defaults, false);
        StorageLocations::migrateDefaults(f.defaults, true);
        EXPECT_FALSE(f.defaults.contains(QStringLiteral("showEarlierProjectsHint")));
    }
    {
        Fixture f; // used before but a projects folder was chosen
        f.defaults.setBytes(QStringLiteral("projectsFolderBookmark"), QByteArray("/x"));
        StorageLocations::migrateDefaults(f.defaults, true);
        EXPECT_FALSE(f.defaults.contains(QStringLiteral("showEarlierProjectsHint")));
        EXPECT_FALSE(f.make()->showsEarlierProjectsHint());
    }
}

} // namespace
} // namespace nembor
