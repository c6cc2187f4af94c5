#include "model/PackageWindows.h"
#include "model/ProjectLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

namespace nembor {
namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// A package folder with a file and a sub-folder.
QString makePackage(const QString& path) {
    write(path + QStringLiteral("/project.json"), "{\"a\": 1}");
    write(path + QStringLiteral("/Guide/guide.json"), "{}");
    return path;
}

Project projectNamed(const QString& name) {
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.created = QDateTime(QDate(2020, 5, 1), QTime(8, 0), Qt::UTC);
    p.sourceName = QStringLiteral("Display");
    p.duration = 3;
    p.pixelWidth = 640;
    p.pixelHeight = 480;
    return p;
}

TEST(PackageOperations, NewStagingPackageIsAnEmptyUuidPackage) {
    QTemporaryDir root;
    const QString staging = root.filePath(QStringLiteral("Staging"));
    auto package = ProjectLibrary::newStagingPackage(staging);
    ASSERT_TRUE(package.has_value()) << package.error().message.toStdString();
    const QFileInfo info(*package);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.absolutePath(), staging);
    EXPECT_EQ(info.suffix(), QStringLiteral("kavrelnembor"));
    EXPECT_TRUE(uuidFromJsonText(info.completeBaseName()).has_value());
    EXPECT_EQ(info.completeBaseName(), info.completeBaseName().toUpper());
    EXPECT_TRUE(QDir(*package).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    write(root.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(
        ProjectLibrary::newStagingPackage(root.filePath(QStringLiteral("file/Staging"))).has_value());
}

// Sets the modification time of the path (a link itself, not its target) and, for a folder, of
// everything in it, an hour into the past.
void makeOld(const QString& path) {
    struct timeval times[2]{};
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        const QDir dir(path);
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            makeOld(dir.filePath(name));
    }
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

// Killed exports and copies leave files and folders in the staging folder; the next launch or
// export clears what nothing has touched for a while, and never a capture's package.
TEST(PackageOperations, StagingLeftoversAreClearedButNoSession) {
    QTemporaryDir dir;
    const QDir staging(dir.filePath(QStringLiteral("Staging")));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    write(outside + QStringLiteral("/keep.txt"), "keep");
    const auto at = [&](const char* name) { return staging.filePath(QString::fromLatin1(name)); };

    write(at("0c4b9a4e-partial.mp4"), "movie");
    write(at("5d2e.gif"), "gif");
    write(at(".caption.srt.partial-Ab12Cd34"), "srt");
    makePackage(at("1A2B.kavrelnembor"));                 // a copy or sample nobody finished
    write(at("3C4D/Images/a.png"), "markdown export");    // a guide export being written once
    ASSERT_TRUE(QFile::link(outside, at("3C4D/linked"))); // removed as a link, not followed
    makePackage(at("5E6F.kavrelnembor"));                 // an interrupted capture
    write(at("5E6F.kavrelnembor/session.json"), "{}");
    write(at("7A8B.guide/session.json"), "{}"); // a guide capture running for an hour
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), at("link.mp4")));
    for (const QString& name :
         staging.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        makeOld(staging.filePath(name));
    // Written a moment ago: an export or a capture running now.
    write(at("running.mp4"), "movie");
    makePackage(at("9C0D.kavrelnembor"));
    write(at("1A1A.kavrelnembor/recording.mov"), "growing");
    makeOld(at("1A1A.kavrelnembor"));
    write(at("1A1A.kavrelnembor/recording.mov"), "growing more");

    ProjectLibrary::clearStagingLeftovers(staging.path());
    QStringList left =
        staging.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("1A1A.kavrelnembor"), QStringLiteral("5E6F.kavrelnembor"),
                                 QStringLiteral("7A8B.guide"), QStringLiteral("9C0D.kavrelnembor"),
                                 QStringLiteral("link.mp4"), QStringLiteral("running.mp4")}));
    EXPECT_TRUE(exists(at("5E6F.kavrelnembor/project.json")));
    EXPECT_EQ(read(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    // A missing staging folder is nothing to clear.
    ProjectLibrary::clearStagingLeftovers(dir.filePath(QStringLiteral("missing")));
}

// A package held by a capture of another process (forked here: an owner of its own) is left alone
// by every clearing, however old and unmarked; once that process is killed it is free, and the
// clearing takes its hold. This process's own hold counts too, until it is released.
TEST(PackageOperations, AHeldPackageIsLeftAloneWhileItsHolderRuns) {
    QTemporaryDir root;
    const QString staging = root.filePath(QStringLiteral("Staging"));
    const QString others = makePackage(staging + QStringLiteral("/0A0B.kavrelnembor"));
    const QString own = makePackage(staging + QStringLiteral("/1C1D.kavrelnembor"));
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(channel[0]);
        const char held = ProjectLibrary::holdPackage(others) ? 'y' : 'n';
        if (::write(channel[1], &held, 1) != 1) ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(channel[1]);
    char held = 0;
    ASSERT_EQ(::read(channel[0], &held, 1), 1);
    ::close(channel[0]);
    ASSERT_EQ(held, 'y');
    ASSERT_TRUE(ProjectLibrary::holdPackage(own));
    for (const QString& name :
         QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        makeOld(QDir(staging).filePath(name));

    EXPECT_TRUE(ProjectLibrary::isPackageHeld(others));
    EXPECT_TRUE(ProjectLibrary::isPackageHeld(own));
    EXPECT_EQ(ProjectLibrary::heldPackages(staging), (QStringList{others, own}));
    ProjectLibrary::clearStagingLeftovers(staging, std::chrono::seconds(0));
    EXPECT_TRUE(exists(others + QStringLiteral("/project.json")));
    EXPECT_TRUE(exists(own + QStringLiteral("/project.json")));

    ProjectLibrary::releasePackage(own);
    EXPECT_FALSE(ProjectLibrary::isPackageHeld(own));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(ProjectLibrary::isPackageHeld(others));
    EXPECT_TRUE(ProjectLibrary::heldPackages(staging).isEmpty());
    // No longer held and left unmarked for an hour: the age rule takes both packages, and the
    // killed holder's files go with them.
    ProjectLibrary::clearStagingLeftovers(staging, std::chrono::seconds(0));
    QStringList left = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.size(), 1) << left.join(u' ').toStdString(); // this process's owner file
}

// A staging folder that is a link to a folder of the person's, or that is not this account's, is
// not ours: nothing in it is removed, however old.
TEST(PackageOperations, NothingIsClearedInAStagingFolderThatIsNotOurs) {
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    write(documents + QStringLiteral("/tax-2025.pdf"), "tax");
    write(documents + QStringLiteral("/thesis.odt"), "thesis");
    write(documents + QStringLiteral("/Old/notes.txt"), "notes");
    for (const char* name : {"tax-2025.pdf", "thesis.odt", "Old/notes.txt", "Old"})
        makeOld(documents + QLatin1Char('/') + QLatin1String(name));
    const QString staging = dir.filePath(QStringLiteral("Staging"));
    ASSERT_TRUE(QFile::link(documents, staging));

    ProjectLibrary::clearStagingLeftovers(staging);
    ProjectLibrary::clearStagingLeftovers(staging + QLatin1Char('/'));
    EXPECT_EQ(read(documents + QStringLiteral("/tax-2025.pdf")), QByteArray("tax"));
    EXPECT_EQ(read(documents + QStringLiteral("/thesis.odt")), QByteArray("thesis"));
    EXPECT_EQ(read(documents + QStringLiteral("/Old/notes.txt")), QByteArray("notes"));
}

TEST(PackageOperations, MovesTakeFreeNames) {
    QTemporaryDir root;
    const QDir dir(root.path());
    QDir().mkpath(dir.filePath(QStringLiteral("Demo.kavrelnembor")));
    QDir().mkpath(dir.filePath(QStringLiteral("Demo 2.kavrelnembor")));
    const QString ext = QStringLiteral("kavrelnembor");
    EXPECT_EQ(ProjectLibrary::freeName(root.path(), QStringLiteral("Demo"), ext),
              dir.filePath(QStringLiteral("Demo 3.kavrelnembor")));
    // A name that safeFileName empties gets the fallback, numbered in turn.
    EXPECT_EQ(ProjectLibrary::freeName(root.path(), QStringLiteral("..."), ext),
              dir.filePath(QStringLiteral("Untitled.kavrelnembor")));
    write(dir.filePath(QStringLiteral("Untitled.kavrelnembor")), "");
    EXPECT_EQ(ProjectLibrary::freeName(root.path(), QStringLiteral("..."), ext),
              dir.filePath(QStringLiteral("Untitled 2.kavrelnembor")));
    QDir().mkpath(dir.filePath(QStringLiteral("50%1.kavrelnembor")));
    EXPECT_EQ(ProjectLibrary::freeName(root.path(), QStringLiteral("50%1"), ext),
              dir.filePath(QStringLiteral("50%1 2.kavrelnembor")));
    // The file manager's characters are made safe first.
    EXPECT_EQ(ProjectLibrary::freeName(root.path(), QStringLiteral("a/b:c"), ext),
              dir.filePath(QStringLiteral("a-b.c.kavrelnembor")));

    const QString source = makePackage(root.filePath(QStringLiteral("Staging/X.kavrelnembor")));
    auto moved = ProjectLibrary::movePackage(source, root.filePath(QStringLiteral("Projects/Sub")),
                                             QStringLiteral("Demo"), ext);
    ASSERT_TRUE(moved.has_value()) << moved.error().message.toStdString();
    EXPECT_EQ(*moved, root.filePath(QStringLiteral("Projects/Sub/Demo.kavrelnembor")));
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(read(*moved + QStringLiteral("/project.json")), "{\"a\": 1}");

    // A missing source fails and leaves nothing behind.
    auto missing = ProjectLibrary::movePackage(source, root.path(), QStringLiteral("Gone"), ext);
    EXPECT_FALSE(missing.has_value());
    EXPECT_FALSE(exists(dir.filePath(QStringLiteral("Gone.kavrelnembor"))));
}

TEST(PackageOperations, SafeMoveNeverReplacesAnExistingItem) {
    QTemporaryDir root;
    const QString source = makePackage(root.filePath(QStringLiteral("a.kavrelnembor")));
    const QString taken = makePackage(root.filePath(QStringLiteral("b.kavrelnembor")));
    write(taken + QStringLiteral("/mine"), "keep");
    EXPECT_FALSE(ProjectLibrary::safeMove(source, taken).has_value());
    EXPECT_TRUE(exists(source));
    EXPECT_EQ(read(taken + QStringLiteral("/mine")), "keep");
}

// Two file systems: /dev/shm (tmpfs) and the temporary folder.
class CrossVolume : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat a {
        }, b{};
        if (::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(QDir::tempPath()).constData(), &b) != 0 ||
            a.st_dev == b.st_dev)
            GTEST_SKIP() << "/dev/shm and the temporary folder are one file system here";
        ASSERT_TRUE(shm.isValid());
        ASSERT_TRUE(tmp.isValid());
    }
    QTemporaryDir shm{QStringLiteral("/dev/shm/nembor-test-XXXXXX")};
    QTemporaryDir tmp;
};

TEST_F(CrossVolume, MoveCopiesThroughAPartialSiblingAndReplacesAStaleOne) {
    const QString source = makePackage(shm.filePath(QStringLiteral("Demo.kavrelnembor")));
    const QString stale = tmp.filePath(QStringLiteral(".Demo.kavrelnembor.partial"));
    write(stale + QStringLiteral("/leftover"), "old");
    auto moved = ProjectLibrary::movePackage(source, tmp.path(), QStringLiteral("Demo"),
                                             QStringLiteral("kavrelnembor"));
    ASSERT_TRUE(moved.has_value()) << moved.error().message.toStdString();
    EXPECT_EQ(*moved, tmp.filePath(QStringLiteral("Demo.kavrelnembor")));
    EXPECT_EQ(read(*moved + QStringLiteral("/project.json")), "{\"a\": 1}");
    EXPECT_TRUE(exists(*moved + QStringLiteral("/Guide/guide.json")));
    EXPECT_FALSE(exists(*moved + QStringLiteral("/leftover")));
    EXPECT_FALSE(exists(stale));
    EXPECT_FALSE(exists(source));
}

TEST_F(CrossVolume, FailedCopyLeavesNoDestinationNoPartialAndTheSourceIntact) {
    const QString source = makePackage(shm.filePath(QStringLiteral("Demo.kavrelnembor")));
    // A named pipe cannot be copied, so the copy fails half-way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("/pipe")).constData(), 0600), 0);
    const QString destination = tmp.filePath(QStringLiteral("Demo.kavrelnembor"));
    auto moved = ProjectLibrary::safeMove(source, destination);
    EXPECT_FALSE(moved.has_value());
    EXPECT_FALSE(exists(destination));
    EXPECT_FALSE(exists(tmp.filePath(QStringLiteral(".Demo.kavrelnembor.partial"))));
    EXPECT_EQ(read(source + QStringLiteral("/project.json")), "{\"a\": 1}");
    EXPECT_TRUE(exists(source + QStringLiteral("/pipe")));
}

TEST_F(CrossVolume, ReplaceItemCopiesWhenItCannotRename) {
    const QString source = shm.filePath(QStringLiteral("export.mp4"));
    write(source, "new export");
    const QString destination = tmp.filePath(QStringLiteral("Out/export.mp4"));
    write(destination + QStringLiteral(".keep"), "");
    ASSERT_TRUE(ProjectLibrary::replaceItem(destination, source).has_value());
    EXPECT_EQ(read(destination), "new export");
    EXPECT_FALSE(exists(source));
}

// Runs `body` on a thread of its own in a mount namespace of its own, where `target` shows the
// folder `source` through a bind mount (read-only when asked): two mounts of one file system, the
// way containers and some systems set up the Documents folder. The mount goes with the thread,
// whatever the body does; nothing outside the thread ever sees it.
void withBindMount(const QString& source, const QString& target, bool readOnly,
                   const std::function<void()>& body) {
    std::string failure;
    std::thread([&] {
        const QByteArray from = QFile::encodeName(source);
        const QByteArray to = QFile::encodeName(target);
        if (::unshare(CLONE_NEWNS) != 0) {
            failure = std::string("no mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            (readOnly &&
             ::mount(nullptr, to.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
            failure = std::string("no bind mount: ") + std::strerror(errno);
            return;
        }
        body();
    }).join();
    ASSERT_TRUE(failure.empty()) << failure;
}

// The Documents folder is a bind mount of another folder of the same file system: one device
// number, yet a rename between it and the staging folder fails with EXDEV. Packages and exports
// are copied through the partial sibling; a read-only bind mount, and a folder that is gone, say
// so in a sentence of their own, and the source stays whole.
TEST(PackageOperations, MovesIntoABindMountCopyAndARefusingFolderIsNamed) {
    // Without the right to mount, the test runs again in a user namespace of its own, where this
    // account may.
    if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("NEMBOR_TEST_OWN_USER_NAMESPACE")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NEMBOR_TEST_OWN_USER_NAMESPACE"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(
            QStringLiteral("unshare"),
            {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
             QCoreApplication::applicationFilePath(),
             QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString real = dir.filePath(QStringLiteral("Real"));
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString ext = QStringLiteral("kavrelnembor");
    const QString source = makePackage(dir.filePath(QStringLiteral("Staging/X.kavrelnembor")));
    const QString exported = dir.filePath(QStringLiteral("Staging/export.mp4"));
    write(exported, "new export");

    withBindMount(real, documents, false, [&] {
        auto moved = ProjectLibrary::movePackage(source, documents, QStringLiteral("Demo"), ext);
        ASSERT_TRUE(moved.has_value()) << moved.error().message.toStdString();
        EXPECT_EQ(*moved, QDir(documents).filePath(QStringLiteral("Demo.kavrelnembor")));
        EXPECT_EQ(read(*moved + QStringLiteral("/project.json")), "{\"a\": 1}");
        EXPECT_TRUE(exists(*moved + QStringLiteral("/Guide/guide.json")));
        EXPECT_FALSE(exists(source));
        EXPECT_FALSE(exists(QDir(documents).filePath(QStringLiteral(".Demo.kavrelnembor.partial"))));
        ASSERT_TRUE(
            ProjectLibrary::replaceItem(QDir(documents).filePath(QStringLiteral("export.mp4")), exported)
                .has_value());
        EXPECT_EQ(read(QDir(documents).filePath(QStringLiteral("export.mp4"))), "new export");
        EXPECT_FALSE(exists(exported));
    });
    // What went through the mount is in the folder it shows.
    EXPECT_EQ(read(real + QStringLiteral("/Demo.kavrelnembor/project.json")), "{\"a\": 1}");

    const QString second = makePackage(dir.filePath(QStringLiteral("Staging/Y.kavrelnembor")));
    withBindMount(real, documents, true, [&] {
        for (const QString& into : {documents, QDir(documents).filePath(QStringLiteral("Sub"))}) {
            auto refused = ProjectLibrary::movePackage(second, into, QStringLiteral("Demo"), ext);
            ASSERT_FALSE(refused.has_value());
            EXPECT_EQ(refused.error().message,
                      QStringLiteral("\"%1\" could not be saved in \"%2\" because that folder is read-only.")
                          .arg(into == documents ? QStringLiteral("Demo 2.kavrelnembor")
                                                 : QStringLiteral("Demo.kavrelnembor"),
                               documents));
        }
        EXPECT_EQ(read(second + QStringLiteral("/project.json")), "{\"a\": 1}");
        EXPECT_EQ(QDir(documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Demo.kavrelnembor"), QStringLiteral("export.mp4")}));
    });

    const QString gone = dir.filePath(QStringLiteral("Gone"));
    auto missing = ProjectLibrary::safeMove(second, gone + QStringLiteral("/Demo.kavrelnembor"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(
        missing.error().message,
        QStringLiteral("\"Demo.kavrelnembor\" could not be saved in \"%1\" because that folder is missing.")
            .arg(gone));
    EXPECT_TRUE(exists(second + QStringLiteral("/Guide/guide.json")));
}

// The freedesktop trash under a data folder of the test's own.
class WithTrash : public ::testing::Test {
protected:
    void SetUp() override {
        previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
        // The library reloads the shared projects folder after a Trash move; keep it in here.
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("KAVREL_NEMBOR_PROJECTS", root.filePath(QStringLiteral("Projects")).toLocal8Bit());
        QDir().mkpath(root.filePath(QStringLiteral("data")));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous); }
    QStringList trashed() const {
        return QDir(root.filePath(QStringLiteral("data/Trash/files")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QTemporaryDir root;
    QByteArray previous;
};

TEST_F(WithTrash, ReplaceItemPutsTheOldFileInTheTrash) {
    const QString destination = root.filePath(QStringLiteral("Exports/Demo.mp4"));
    const QString source = root.filePath(QStringLiteral("Staging/Demo.mp4"));
    write(destination, "old export");
    write(source, "new export");
    ASSERT_TRUE(ProjectLibrary::replaceItem(destination, source).has_value());
    EXPECT_EQ(read(destination), "new export");
    EXPECT_FALSE(exists(source));
    ASSERT_EQ(trashed(), QStringList{QStringLiteral("Demo.mp4")});
    EXPECT_EQ(read(root.filePath(QStringLiteral("data/Trash/files/Demo.mp4"))), "old export");
}

TEST_F(WithTrash, ReplaceItemKeepsTheOldItemWhenTheTrashCannotBeUsed) {
    // A file where the trash folder would be made: no trash can be had.
    write(root.filePath(QStringLiteral("data/Trash")), "not a folder");
    const QString destination = root.filePath(QStringLiteral("Exports/Demo.mp4"));
    const QString source = root.filePath(QStringLiteral("Staging/Demo.mp4"));
    write(destination, "old export");
    write(source, "new export");
    const auto replaced = ProjectLibrary::replaceItem(destination, source);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_TRUE(replaced.error().message.contains(QStringLiteral("Demo.mp4")));
    EXPECT_EQ(read(destination), "old export");
    EXPECT_EQ(read(source), "new export");
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("Exports")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Demo.mp4")});

    // Moving a project to the trash then fails with an alert and leaves it where it is.
    const QString package = makePackage(root.filePath(QStringLiteral("Projects/Demo.kavrelnembor")));
    ProjectLibrary library;
    QStringList alerts;
    library.setAlert([&](const QString& message) { alerts << message; });
    library.moveToTrash(package);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(read(package + QStringLiteral("/project.json")), "{\"a\": 1}");
    while (library.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST_F(WithTrash, MoveToTrashClosesTheWindowsFirstAndAlertsOnFailure) {
    const QString package = makePackage(root.filePath(QStringLiteral("Projects/Demo.kavrelnembor")));
    QStringList closed;
    // Each closer notes the path it was given and whether the package was still there.
    bool editorCloses = true;
    PackageWindows::setGuideWindowCloser([&](const QString& path) {
        closed << QStringLiteral("guide %1 %2")
                      .arg(path, exists(path) ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    });
    PackageWindows::setEditorWindowCloser([&](const QString& path) {
        closed << QStringLiteral("editor %1 %2")
                      .arg(path, exists(path) ? QStringLiteral("true") : QStringLiteral("false"));
        return editorCloses;
    });
    ProjectLibrary library;
    QStringList alerts;
    library.setAlert([&](const QString& message) { alerts << message; });

    // A window that stays open keeps its package.
    editorCloses = false;
    library.moveToTrash(package);
    EXPECT_TRUE(exists(package));
    EXPECT_TRUE(trashed().isEmpty());
    closed.clear();
    editorCloses = true;

    library.moveToTrash(package + QStringLiteral("/./"));
    EXPECT_EQ(closed, (QStringList{QStringLiteral("guide %1 true").arg(package),
                                   QStringLiteral("editor %1 true").arg(package)}));
    EXPECT_FALSE(exists(package));
    EXPECT_EQ(trashed(), QStringList{QStringLiteral("Demo.kavrelnembor")});
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(library.loading()); // the library reloads afterwards

    library.moveToTrash(root.filePath(QStringLiteral("Projects/Missing.kavrelnembor")));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("Missing.kavrelnembor")));
    while (library.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    PackageWindows::setGuideWindowCloser({});
    PackageWindows::setEditorWindowCloser({});
}

TEST(PackageOperations, LocalPackagesNeedNoDownload) {
    QTemporaryDir root;
    bool started = false;
    EXPECT_TRUE(ProjectLibrary::ensureDownloaded(root.path(), [&] { started = true; }).has_value());
    EXPECT_FALSE(started);
    EXPECT_TRUE(ProjectLibrary::isDownloaded(root.path()));
}

TEST(PackageOperations, ThumbnailTime) {
    EXPECT_DOUBLE_EQ(ProjectLibrary::thumbnailTime(1.5), 0.75);
    EXPECT_DOUBLE_EQ(ProjectLibrary::thumbnailTime(10), 1.0);
    EXPECT_DOUBLE_EQ(ProjectLibrary::thumbnailTime(0), 0.0);
}

TEST(PackageOperations, WindowLogIsWrittenCompact) {
    QTemporaryDir root;
    WindowLog log;
    log.snapshots.push_back({0.5, {{1, 0.1, 0.2, 0.3, 0.4}}});
    ASSERT_TRUE(ProjectLibrary::writeWindowLog(log, root.path()).has_value());
    const QByteArray bytes = read(root.filePath(QStringLiteral("windows.json")));
    EXPECT_FALSE(bytes.contains('\n'));
    auto back = WindowLog::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, log);
    EXPECT_FALSE(ProjectLibrary::writeWindowLog(log, root.filePath(QStringLiteral("missing"))).has_value());
}

TEST(PackageOperations, MigrationMovesOlderProjectsAndKeepsWhatItSkipped) {
    QTemporaryDir root;
    const QDir older(root.filePath(QStringLiteral("Projects")));
    const QString destination = root.filePath(QStringLiteral("Documents"));
    const QString a = uuidToJsonText(QUuid::createUuid());
    const QString b = uuidToJsonText(QUuid::createUuid()).toLower();
    write(older.filePath(a + QStringLiteral("/project.json")),
          ProjectLibrary::encode(projectNamed(QStringLiteral("Demo"))));
    write(older.filePath(a + QStringLiteral("/recording.mov")), "movie");
    write(older.filePath(b + QStringLiteral("/project.json")),
          ProjectLibrary::encode(projectNamed(QStringLiteral("Demo"))));
    write(older.filePath(QStringLiteral("not-a-uuid/project.json")),
          ProjectLibrary::encode(projectNamed(QStringLiteral("X"))));
    const QString noRecord = uuidToJsonText(QUuid::createUuid());
    QDir().mkpath(older.filePath(noRecord));

    ProjectLibrary::migrateOlderProjects(destination, older.path());
    const QStringList moved = QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(moved,
              (QStringList{QStringLiteral("Demo 2.kavrelnembor"), QStringLiteral("Demo.kavrelnembor")}));
    EXPECT_TRUE(older.exists());
    EXPECT_EQ(older.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{noRecord, QStringLiteral("not-a-uuid")}));
}

TEST(PackageOperations, MigrationRemovesTheOlderFolderOnlyWhenNothingIsLeft) {
    QTemporaryDir root;
    const QDir older(root.filePath(QStringLiteral("Projects")));
    const QString destination = root.filePath(QStringLiteral("Documents"));
    const QString a = uuidToJsonText(QUuid::createUuid());
    write(older.filePath(a + QStringLiteral("/project.json")),
          ProjectLibrary::encode(projectNamed(QStringLiteral("Old"))));
    write(older.filePath(QStringLiteral(".DS_Store")), "");
    ProjectLibrary::migrateOlderProjects(destination, older.path());
    EXPECT_FALSE(older.exists());
    EXPECT_TRUE(exists(destination + QStringLiteral("/Old.kavrelnembor/project.json")));

    // A path that cannot be listed is left alone, whatever it is.
    const QString file = root.filePath(QStringLiteral("Projects-file"));
    write(file, "not a folder");
    ProjectLibrary::migrateOlderProjects(destination, file);
    EXPECT_EQ(read(file), "not a folder");
}

} // namespace
} // namespace nembor
