// The watcher on a private bus (a dbus-daemon started by the test) where the test itself owns
// logind's and the screensaver's names: their signals count, the same signals sent by another
// client do not.
#include "platform/session/SessionEvents.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace nembor {
namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// Answers GetSessionByPID as logind does; lives on a thread of its own so that the watcher's
// blocking call is answered.
class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

void settle(int milliseconds = 300) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class SessionEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        owner = QDBusConnection::connectToBus(address, QStringLiteral("owner"));
        imposter = QDBusConnection::connectToBus(address, QStringLiteral("imposter"));
        ASSERT_TRUE(owner.isConnected() && imposter.isConnected());
        ASSERT_TRUE(owner.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(owner.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        managerThread.start();
        manager.moveToThread(&managerThread);
        ASSERT_TRUE(owner.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                         QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        owner.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        managerThread.quit();
        managerThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("owner"));
        QDBusConnection::disconnectFromBus(QStringLiteral("imposter"));
        daemon.kill();
        daemon.waitForFinished();
    }

    // Each of the three signals, sent from `from`.
    static void sendAll(QDBusConnection& from) {
        QDBusMessage sleep = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                                        QStringLiteral("PrepareForSleep"));
        sleep << true;
        from.send(sleep);
        QDBusMessage changed =
            QDBusMessage::createSignal(sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap{{QStringLiteral("Active"), false}} << QStringList();
        from.send(changed);
        QDBusMessage saver = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                        QStringLiteral("org.freedesktop.ScreenSaver"),
                                                        QStringLiteral("ActiveChanged"));
        saver << true;
        from.send(saver);
    }

    QProcess daemon;
    QString address;
    QDBusConnection owner{QString()};
    QDBusConnection imposter{QString()};
    QThread managerThread;
    FakeManager manager;
};

TEST_F(SessionEventsTest, OnlyTheNamesOwnersAreHeard) {
    SessionEvents events(SessionEvents::Buses{address, address});
    EXPECT_TRUE(events.watchingLogind());
    std::vector<QString> heard;
    QObject::connect(&events, &SessionEvents::willSleep, [&] { heard.push_back(QStringLiteral("sleep")); });
    QObject::connect(&events, &SessionEvents::screensDidSleep,
                     [&] { heard.push_back(QStringLiteral("screens")); });
    QObject::connect(&events, &SessionEvents::sessionDidResignActive,
                     [&] { heard.push_back(QStringLiteral("switched")); });

    sendAll(imposter);
    settle();
    EXPECT_TRUE(heard.empty());

    sendAll(owner);
    settle();
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("sleep"), QStringLiteral("switched"),
                                           QStringLiteral("screens")}));

    // Waking and becoming active again are not events of their own.
    heard.clear();
    QDBusMessage wake = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
    wake << false;
    owner.send(wake);
    settle();
    EXPECT_TRUE(heard.empty());
}

TEST(SessionEvents, WithoutABusItStaysSilent) {
    SessionEvents events(SessionEvents::Buses{QStringLiteral("unix:path=/nonexistent/bus"),
                                              QStringLiteral("unix:path=/nonexistent/bus")});
    EXPECT_FALSE(events.watchingLogind());
}

} // namespace
} // namespace nembor

#include "SessionEventsTest.moc"
