// Show in Folder on a private bus (a dbus-daemon started by the test): the file manager's
// ShowItems receives the item's file URL; without a file manager on the bus the call reports it.
// Opening a folder through the desktop's opener (a stand-in on the path) reports whether it did.
#include "platform/gui/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "support/PrivateBus.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
    QString startup = QStringLiteral("unset");
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shown = uris;
        startup = startupId;
    }
};

bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(FileManager, ShowItemsSelectsThePackageElseTheCallerLearnsItWasNotShown) {
    const test::PrivateBus bus;
    const QString& address = bus.address();
    ASSERT_FALSE(address.isEmpty());

    // Nobody owns the name yet.
    std::optional<bool> shown;
    showInFileManager(
        QStringLiteral("/tmp/Projects/Demo.kavrelnembor"), [&](bool ok) { shown = ok; }, address);
    ASSERT_TRUE(waitFor([&] { return shown.has_value(); }));
    EXPECT_FALSE(*shown);

    QDBusConnection owner = QDBusConnection::connectToBus(address, QStringLiteral("owner"));
    ASSERT_TRUE(owner.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    FakeFileManager manager;
    QThread thread;
    thread.start();
    manager.moveToThread(&thread);
    ASSERT_TRUE(owner.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                     QDBusConnection::ExportAllSlots));
    shown.reset();
    showInFileManager(
        QStringLiteral("/tmp/Projects/My Demo.kavrelnembor"), [&](bool ok) { shown = ok; }, address);
    ASSERT_TRUE(waitFor([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(
        manager.shown,
        QStringList{QUrl::fromLocalFile(QStringLiteral("/tmp/Projects/My Demo.kavrelnembor")).toString()});
    EXPECT_EQ(manager.startup, QString());

    owner.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    thread.quit();
    thread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("owner"));
    QDBusConnection::disconnectFromBus(QStringLiteral("nembor-file-manager"));
}

TEST(FileManager, AFolderThatNoHandlerOpensIsReportedWithTheFolder) {
    QTemporaryDir programs;
    const QString opener = QDir(programs.path()).filePath(QStringLiteral("xdg-open"));
    const QString argument = QDir(programs.path()).filePath(QStringLiteral("xdg-open.argument"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(programs.path()));
    QStringList noticed;
    setFolderNotShownNotice([&](const QString& folder) { noticed << folder; });
    const QString folder = QStringLiteral("/tmp/Some Folder");

    struct Case {
        const char* opener; // none: no opener on the path
        bool opened;
    };
    for (const Case& c :
         {Case{nullptr, false}, Case{"exit 3", false}, Case{"echo \"$1\" > \"$0.argument\"", true}}) {
        QFile::remove(opener);
        if (c.opener) {
            QFile script(opener);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QByteArray("#!/bin/sh\n") + c.opener + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        noticed.clear();
        std::optional<bool> opened;
        openFolder(folder, [&](bool ok) { opened = ok; });
        ASSERT_TRUE(waitFor([&] { return opened.has_value(); })) << c.opener;
        EXPECT_EQ(*opened, c.opened) << c.opener;
        EXPECT_EQ(noticed, c.opened ? QStringList() : QStringList{folder}) << c.opener;
    }
    QFile handed(argument);
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    EXPECT_EQ(handed.readAll().trimmed(), QUrl::fromLocalFile(folder).toEncoded());
    qputenv("PATH", path);
    setFolderNotShownNotice({});
}

} // namespace
} // namespace nembor

#include "FileManagerTest.moc"
