// Show in Folder on a private bus (a dbus-daemon started by the test): the file manager's
// ShowItems receives the item's file URL; without a file manager on the bus the call reports it.
#include "platform/gui/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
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

} // namespace
} // namespace nembor

#include "FileManagerTest.moc"
