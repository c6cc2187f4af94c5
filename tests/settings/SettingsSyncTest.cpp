#include "settings/NemborSettingsSync.h"
#include "settings/SettingsSyncFile.h"

#include "platform/core/Files.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nembor {
namespace {

using Kind = SettingsSync::Status::Kind;
using Choice = SettingsSync::FolderChoice;

// The shared folder and the one clock both computers read.
struct World {
    QTemporaryDir dir;
    QDateTime now{QDate(2026, 3, 1), QTime(9, 0), Qt::UTC};

    QString folder() const { return dir.path(); }
    QString file() const { return SettingsSyncFile::url(folder(), u"nembor"_qs); }
    QJsonObject root() const { return QJsonDocument::fromJson(readWholeFile(file()).value_or("")).object(); }
    QJsonValue fileValue(const char* key) const {
        return root().value(u"settings"_qs).toObject().value(QString::fromLatin1(key));
    }
    QDateTime fileModified() const { return *SettingsSyncFile::parseModified(root().value(u"modified"_qs)); }
    void writeFile(const QByteArray& bytes) const {
        QDir().mkpath(SettingsSyncFile::folderURL(folder()));
        ASSERT_TRUE(writeFileAtomically(file(), bytes));
    }
};

// One computer: its own user defaults and engine with this application's table.
struct Computer {
    World& world;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"settings.conf"_qs)};
    SettingsSync engine{store};
    int applied = 0;
    int asked = 0;
    Choice answer = Choice::useFolder;

    explicit Computer(World& w) : world(w) {
        NemborSettingsSync::configure(engine, store, [this] { ++applied; });
        engine.setClock([this] { return world.now; });
        engine.setFolderQuestion([this](const QString&, bool) {
            ++asked;
            return answer;
        });
        engine.setWriteDelay(std::chrono::milliseconds(30));
    }
    int countdown() const { return store.intValue(u"countdown"_qs, 3); }
    bool camera() const { return store.boolValue(u"recordCamera"_qs, false); }
    bool sounds() const { return store.boolValue(u"playSounds"_qs, true); }
};

TEST(SettingsSync, TurningOnWithAnEmptyFolderWritesTheFileAtOnce) {
    World world;
    Computer a(world);
    a.store.setInt(u"countdown"_qs, 5);
    a.engine.turnOn(world.folder());
    EXPECT_EQ(a.asked, 0);
    EXPECT_TRUE(a.engine.isActive());
    EXPECT_EQ(a.engine.status(), SettingsSync::Status::synced(world.now));
    EXPECT_EQ(world.root().value(u"settings"_qs).toObject().size(), 72);
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(5));
    EXPECT_EQ(world.root().value(u"writer"_qs).toObject().value(u"sync_id"_qs).toString(),
              a.store.textValue(SettingsSync::syncIDKey));
    EXPECT_EQ(a.engine.lastModified(), world.fileModified());
    EXPECT_FALSE(a.engine.hasPendingWrite());
}

TEST(SettingsSync, TheFileNamesTheVersionOfTheProgramThatWroteIt) {
    // The program gives its version once it has started, after the shared engine may have been made.
    World world;
    Computer a(world);
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(u"2.3"_qs);
    a.engine.turnOn(world.folder());
    QCoreApplication::setApplicationVersion(before);
    EXPECT_EQ(world.root().value(u"writer"_qs).toObject().value(u"version"_qs).toString(), u"2.3"_qs);
}

TEST(SettingsSync, TwoComputersConvergeOnTheNewestChangeOfEachSetting) {
    World world;
    Computer a(world);
    Computer b(world);
    a.engine.turnOn(world.folder());
    b.store.setInt(u"countdown"_qs, 0);
    b.engine.turnOn(world.folder()); // asks, and takes the folder's settings
    EXPECT_EQ(b.asked, 1);
    EXPECT_EQ(b.countdown(), 3);

    world.now = world.now.addSecs(10);
    a.store.setInt(u"countdown"_qs, 5);
    a.engine.push();
    b.engine.pull();
    EXPECT_EQ(b.countdown(), 5);
    EXPECT_FALSE(b.engine.hasPendingWrite()); // applying starts no write of its own

    // B changes the camera; A, which has not read B's file yet, then changes an unrelated setting.
    world.now = world.now.addSecs(10);
    b.store.setBool(u"recordCamera"_qs, true);
    b.engine.push();
    world.now = world.now.addSecs(10);
    a.store.setBool(u"playSounds"_qs, false);
    a.engine.push();
    EXPECT_TRUE(a.camera()); // B's change was taken, not reverted
    EXPECT_EQ(world.fileValue("recording.camera"), QJsonValue(true));
    EXPECT_EQ(world.fileValue("sounds.recording_start_stop"), QJsonValue(false));

    b.engine.pull();
    for (const Computer* c : {&a, &b}) {
        EXPECT_EQ(c->countdown(), 5);
        EXPECT_TRUE(c->camera());
        EXPECT_FALSE(c->sounds());
    }
}

TEST(SettingsSync, APullKeepsASettingChangedHereSinceTheLastSync) {
    World world;
    Computer a(world);
    Computer b(world);
    a.engine.turnOn(world.folder());
    b.engine.turnOn(world.folder());

    a.store.setInt(u"countdown"_qs, 5); // waits to be written
    ASSERT_TRUE(a.engine.hasPendingWrite());
    world.now = world.now.addSecs(1);
    b.store.setBool(u"recordCamera"_qs, true);
    b.engine.push();
    a.engine.pull();
    EXPECT_TRUE(a.camera());
    EXPECT_EQ(a.countdown(), 5);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.engine.hasPendingWrite(); }, 5000));
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(5));
    EXPECT_EQ(world.fileValue("recording.camera"), QJsonValue(true));
    b.engine.pull();
    EXPECT_EQ(b.countdown(), 5);
}

TEST(SettingsSync, ABurstOfChangesIsOneWriteAfterTheLast) {
    World world;
    Computer a(world);
    a.engine.turnOn(world.folder());
    const QDateTime first = world.fileModified();
    a.store.setInt(u"countdown"_qs, 5);
    a.store.setBool(u"recordCamera"_qs, true);
    a.store.setText(u"unrelated"_qs, u"x"_qs);
    EXPECT_TRUE(a.engine.hasPendingWrite());
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.engine.hasPendingWrite(); }, 5000));
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(5));
    EXPECT_EQ(world.fileValue("recording.camera"), QJsonValue(true));
    // With the clock standing still each write is one second later: exactly one write happened.
    EXPECT_EQ(world.fileModified(), first.addSecs(1));
}

TEST(SettingsSync, TheFolderQuestion) {
    World world;
    Computer a(world);
    a.store.setInt(u"countdown"_qs, 5);
    a.engine.turnOn(world.folder());

    // "Use Folder Settings" applies the file even when this computer last saw a later time.
    Computer b(world);
    b.store.setText(SettingsSync::lastModifiedKey, u"2030-01-01T00:00:00Z"_qs);
    b.engine.turnOn(world.folder());
    EXPECT_EQ(b.countdown(), 5);

    // "Use This Computer's Settings" writes first, later than the file.
    Computer c(world);
    c.answer = Choice::useThisComputer;
    const QDateTime before = world.fileModified();
    c.engine.turnOn(world.folder());
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(3));
    EXPECT_GT(world.fileModified(), before);
    EXPECT_EQ(c.countdown(), 3);
}

// The question the engine asks by itself carries the title of every application alert, whatever the
// program's file is called.
TEST(SettingsSync, TheFolderQuestionIsTitledLikeEveryAlert) {
    World world;
    Computer a(world);
    a.engine.turnOn(world.folder());
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"settings.conf"_qs)};
    SettingsSync engine{store};
    NemborSettingsSync::configure(engine, store, [] {});
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(u"kavrel-nembor"_qs);
    std::optional<QString> title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = alert->windowTitle();
            alert->reject();
        }
    });
    poll.start(20);
    engine.turnOn(world.folder());
    QCoreApplication::setApplicationName(before);
    EXPECT_EQ(title, u"Nembor"_qs);
    EXPECT_FALSE(engine.isActive());
}

// The question the engine asks by itself says whether the file in the folder can be read, and its
// default answer follows: the folder's settings when they can be read, else this computer's, which
// keep the damaged file aside.
TEST(SettingsSync, TheFolderQuestionSaysWhenTheFileThereCannotBeRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* text;
        const char* defaultButton;
    };
    const Case cases[] = {
        {"readable", {}, "Settings for Kavrel Nembor are already in this folder.", "Use Folder Settings"},
        {"damaged", "{\"format\":1,\"app\":\"nembor\",\"settings\":{\"recording.countdown\":0",
         "The settings file for Kavrel Nembor in this folder cannot be read.",
         "Use This Computer's Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        if (c.bytes.isEmpty()) {
            Computer other(world);
            other.store.setInt(u"countdown"_qs, 0);
            other.engine.turnOn(world.folder());
        } else {
            world.writeFile(c.bytes);
        }
        QTemporaryDir dir;
        SettingsStore store{dir.filePath(u"settings.conf"_qs)};
        SettingsSync engine{store};
        NemborSettingsSync::configure(engine, store, [] {});
        engine.setClock([&world] { return world.now; });
        store.setInt(u"countdown"_qs, 5);
        QString text;
        QString defaultButton;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible()) return;
            poll.stop();
            text = alert->text();
            if (alert->defaultButton()) defaultButton = alert->defaultButton()->text();
            QTest::keyClick(alert, Qt::Key_Return); // the default answer
        });
        poll.start(20);
        engine.turnOn(world.folder());
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(defaultButton, QString::fromUtf8(c.defaultButton));
        EXPECT_TRUE(engine.isActive());
        if (c.bytes.isEmpty()) {
            EXPECT_EQ(store.intValue(u"countdown"_qs, 3), 0); // the folder's settings
            continue;
        }
        EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(5)); // this computer's
        EXPECT_EQ(readWholeFile(world.file() + u".damaged-20260301-090000"_qs).value_or(""), c.bytes);
    }
}

TEST(SettingsSync, CancellingTheQuestionKeepsThePreviousFolder) {
    World world;
    World other;
    Computer a(world);
    a.engine.turnOn(world.folder());
    Computer elsewhere(other);
    elsewhere.engine.turnOn(other.folder());
    const QByteArray otherBytes = *readWholeFile(other.file());

    a.answer = Choice::cancel;
    a.engine.turnOn(other.folder());
    EXPECT_EQ(a.asked, 1);
    EXPECT_EQ(a.engine.folder(), world.folder());
    EXPECT_EQ(a.engine.restoreFolder(), world.folder());
    EXPECT_TRUE(a.engine.isActive());

    world.now = world.now.addSecs(5);
    a.store.setInt(u"countdown"_qs, 0);
    a.engine.syncNow();
    EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(0));
    EXPECT_EQ(*readWholeFile(other.file()), otherBytes);

    // With sync off and no folder before, cancelling leaves sync off and no folder stored.
    Computer fresh(world);
    fresh.answer = Choice::cancel;
    fresh.engine.turnOn(world.folder());
    EXPECT_FALSE(fresh.engine.folder().has_value());
    EXPECT_FALSE(fresh.engine.isActive());
    EXPECT_FALSE(fresh.store.contains(SettingsSync::folderBookmarkKey));
    EXPECT_FALSE(fresh.store.contains(SettingsSync::folderPathKey));
}

TEST(SettingsSync, AFileItCannotReadIsReportedAndNeverOverwritten) {
    struct Case {
        QByteArray bytes;
        bool failsRead; // a push never writes over it (one without a date is only never applied)
    };
    const Case cases[] = {
        {R"({"format":2,"app":"nembor","modified":"2026-03-01T09:00:00Z","settings":{}})", true},
        {R"({"format":1,"app":"other","modified":"2026-03-01T09:00:00Z"})", true},
        {"{not json", true},
        {R"({"format":1,"app":"nembor","settings":{"recording.countdown":0}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        World world;
        world.writeFile(c.bytes);
        Computer a(world);
        a.engine.turnOn(world.folder()); // "Use Folder Settings"
        EXPECT_EQ(a.asked, 1);
        EXPECT_EQ(a.engine.status().kind, Kind::unreadable);
        a.store.setInt(u"countdown"_qs, 5);
        a.engine.syncNow();
        EXPECT_EQ(a.engine.status().kind, Kind::unreadable);
        EXPECT_EQ(a.applied, 0);
        EXPECT_EQ(*readWholeFile(world.file()), c.bytes);
        if (!c.failsRead) continue;
        a.engine.push();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !a.engine.hasPendingWrite(); }, 5000));
        EXPECT_EQ(a.engine.status().kind, Kind::unreadable);
        EXPECT_EQ(*readWholeFile(world.file()), c.bytes);
    }
}

// Choosing this computer's settings for a folder whose file cannot be read replaces the file, and
// keeps the one it replaces beside it, under a name no earlier copy holds.
TEST(SettingsSync, ThisComputersSettingsReplaceAFileItCannotReadWhichIsKeptAside) {
    for (const QByteArray& damaged :
         {QByteArray("{\"format\":1,\"app\":\"nembor\",\"settings\":{\"recording.countdown\":0"),
          QByteArray(R"({"format":2,"app":"nembor","modified":"2026-03-01T09:00:00Z","settings":{}})"),
          QByteArray(R"({"format":1,"app":"nembor","settings":{"recording.countdown":0}})")}) {
        SCOPED_TRACE(damaged.toStdString());
        World world;
        world.writeFile(damaged);
        const QString earlier = world.file() + u".damaged-20260301-090000"_qs;
        ASSERT_TRUE(writeFileAtomically(earlier, "kept from before"));
        Computer a(world);
        a.store.setInt(u"countdown"_qs, 5);
        a.answer = Choice::useThisComputer;
        a.engine.turnOn(world.folder());
        EXPECT_EQ(a.asked, 1);
        EXPECT_EQ(a.engine.status(), SettingsSync::Status::synced(world.now));
        EXPECT_EQ(world.fileValue("recording.countdown"), QJsonValue(5));
        EXPECT_EQ(a.countdown(), 5);
        EXPECT_EQ(readWholeFile(earlier).value_or(""), "kept from before");
        EXPECT_EQ(readWholeFile(earlier + u"-2"_qs).value_or(""), damaged);
        EXPECT_EQ(QDir(SettingsSyncFile::folderURL(world.folder())).entryList(QDir::Files).size(), 3);
    }
}

// A shared folder is written by others: a link in it that leads elsewhere on this computer is
// neither read nor written through, whether the file or its folder is the link.
TEST(SettingsSync, ALinkOutOfTheFolderIsNeitherReadNorWrittenThrough) {
    const QByteArray outsideFile = R"({"format":1,"app":"nembor","modified":"2026-03-01T10:00:00Z",
        "settings":{"recording.countdown":0}})";
    enum class Link { fileToFile, fileToNothing, folderToFolder };
    for (const Link link : {Link::fileToFile, Link::fileToNothing, Link::folderToFolder}) {
        SCOPED_TRACE(int(link));
        World world;
        QTemporaryDir outside;
        const QString target = outside.filePath(u"nembor.json"_qs);
        switch (link) {
        case Link::fileToFile:
            ASSERT_TRUE(writeFileAtomically(target, outsideFile));
            [[fallthrough]];
        case Link::fileToNothing:
            ASSERT_TRUE(QDir().mkpath(SettingsSyncFile::folderURL(world.folder())));
            ASSERT_TRUE(QFile::link(target, world.file()));
            break;
        case Link::folderToFolder:
            ASSERT_TRUE(QFile::link(outside.path(), SettingsSyncFile::folderURL(world.folder())));
            break;
        }
        Computer a(world);
        a.store.setInt(u"countdown"_qs, 5);
        a.engine.turnOn(world.folder());
        a.engine.syncNow();
        a.engine.push();
        EXPECT_EQ(a.engine.status().kind, Kind::unreadable);
        EXPECT_EQ(a.applied, 0);
        EXPECT_EQ(a.countdown(), 5);
        if (link == Link::fileToFile)
            EXPECT_EQ(*readWholeFile(target), outsideFile);
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST(SettingsSync, PullAppliesOnlyNewerFilesAndOnlyChangedValues) {
    World world;
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"settings.conf"_qs));
    SettingsSync engine(store);
    std::map<QString, int> writes;
    std::map<QString, QJsonValue> values{{u"a"_qs, 1}, {u"b"_qs, u"b"_qs}};
    std::vector<SyncedSetting> settings;
    for (const QString& key : {u"a"_qs, u"b"_qs, u"m"_qs}) {
        settings.push_back({key, key == u"m"_qs ? SyncedSetting::Scope::system : SyncedSetting::Scope::shared,
                            [&values, key]() -> std::optional<QJsonValue> {
                                if (!values.contains(key)) return std::nullopt;
                                return values[key];
                            },
                            [&values, &writes, key](const QJsonValue& v) {
                                ++writes[key];
                                values[key] = v;
                            }});
    }
    int applied = 0;
    engine.configure(u"nembor"_qs, u"Test"_qs, settings, [&] { ++applied; });
    engine.setClock([&] { return world.now; });
    world.writeFile(R"({"modified":"2026-03-01T08:00:00Z",
        "settings":{"a":1.0,"b":null},"system_settings":{"linux":{"m":"mine"},"mac":{"m":"theirs"}}})");
    store.setBool(SettingsSync::enabledKey, true);
    engine.setFolder(world.folder());
    engine.resetSnapshots();
    engine.start();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(writes[u"a"_qs], 0); // 1.0 equals 1
    EXPECT_EQ(writes[u"b"_qs], 0); // null is skipped
    EXPECT_EQ(values[u"m"_qs], QJsonValue(u"mine"_qs));
    EXPECT_EQ(engine.status(), SettingsSync::Status::synced(world.now));

    // The same time again: nothing applied, but the status is fresh.
    world.now = world.now.addSecs(60);
    world.writeFile(R"({"modified":"2026-03-01T08:00:00Z","settings":{"a":7}})");
    engine.pull();
    EXPECT_EQ(values[u"a"_qs], QJsonValue(1));
    EXPECT_EQ(engine.status(), SettingsSync::Status::synced(world.now));
    // An older time is not applied either; a later one is.
    world.writeFile(R"({"modified":"2026-03-01T07:00:00Z","settings":{"a":7}})");
    engine.pull();
    EXPECT_EQ(values[u"a"_qs], QJsonValue(1));
    world.writeFile(R"({"modified":"2026-03-01T08:00:00.5Z","settings":{"a":7}})");
    engine.pull();
    EXPECT_EQ(values[u"a"_qs], QJsonValue(7));
    EXPECT_EQ(applied, 2);
}

TEST(SettingsSync, AMissingFolderWaitsAndAMissingFileIsWrittenAgain) {
    World world;
    Computer a(world);
    a.engine.turnOn(world.folder());
    ASSERT_TRUE(QDir(SettingsSyncFile::folderURL(world.folder())).removeRecursively());
    a.engine.pull();
    EXPECT_TRUE(QFile::exists(world.file()));
    EXPECT_EQ(a.engine.status().kind, Kind::synced);

    const QString moved = world.folder() + u"-unplugged"_qs;
    ASSERT_TRUE(QDir().rename(world.folder(), moved));
    a.engine.syncNow();
    EXPECT_EQ(a.engine.status().kind, Kind::waitingForFolder);
    a.engine.start(); // as at launch: the missing folder is not made on the wrong disk
    EXPECT_EQ(a.engine.status().kind, Kind::waitingForFolder);
    EXPECT_FALSE(QFileInfo::exists(world.folder()));
    ASSERT_TRUE(QDir().rename(moved, world.folder()));
    a.engine.pull();
    EXPECT_EQ(a.engine.status().kind, Kind::synced);
}

TEST(SettingsSync, TheWatcherPullsWhatTheOtherComputerWrote) {
    World world;
    Computer a(world);
    Computer b(world);
    a.engine.turnOn(world.folder());
    b.engine.turnOn(world.folder());
    QTest::qWait(100);
    const int appliedBefore = a.applied;

    // A's own write makes its watcher fire; the pull that follows applies nothing.
    world.now = world.now.addSecs(1);
    a.store.setInt(u"countdown"_qs, 0);
    a.engine.push();
    QTest::qWait(100);
    EXPECT_EQ(a.applied, appliedBefore);

    world.now = world.now.addSecs(1);
    b.engine.pull();
    b.store.setInt(u"countdown"_qs, 5);
    b.engine.push();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.countdown() == 5; }, 5000));
}

TEST(SettingsSync, AReaderNeverSeesATornFile) {
    World world;
    Computer a(world);
    a.engine.turnOn(world.folder());
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const auto bytes = readWholeFile(world.file());
            if (!bytes || !SettingsSyncFile::read(*bytes, u"nembor"_qs)) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 150; ++i) {
        a.store.setText(u"brandFont"_qs, QString(1 + i * 7, QLatin1Char('f')));
        a.engine.push();
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
} // namespace nembor
