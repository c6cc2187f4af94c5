#include "platform/session/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QVariantMap>

#include <unistd.h>

Q_LOGGING_CATEGORY(sessionLog, "nembor.platform.session")

namespace nembor {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString logindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const int callTimeoutMs = 500;

// The object path of this process's login session on logind, or empty.
QString ownSessionPath(QDBusConnection& bus) {
    QDBusMessage byPid = QDBusMessage::createMethodCall(logindService, logindPath, logindManager,
                                                        QStringLiteral("GetSessionByPID"));
    byPid << quint32(getpid());
    QDBusReply<QDBusObjectPath> reply = bus.call(byPid, QDBus::Block, callTimeoutMs);
    if (reply.isValid()) return reply.value().path();
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) return {};
    QDBusMessage byId = QDBusMessage::createMethodCall(logindService, logindPath, logindManager,
                                                       QStringLiteral("GetSession"));
    byId << id;
    reply = bus.call(byId, QDBus::Block, callTimeoutMs);
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

// Receives the bus signals; QDBusContext tells who sent each one.
class SessionSignalReceiver : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    SessionSignalReceiver(SessionEvents& events, QDBusConnection system, QDBusConnection session)
        : events_(events), system_(std::move(system)), session_(std::move(session)) {}

    QString sessionPath;

public Q_SLOTS:
    void prepareForSleep(bool starting) {
        if (!starting || !fromOwner(system_, logindService)) return;
        Q_EMIT events_.willSleep();
    }

    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated) {
        if (interface != logindSession || !fromOwner(system_, logindService)) return;
        const QString active = QStringLiteral("Active");
        std::optional<bool> isActive;
        if (changed.contains(active))
            isActive = changed.value(active).toBool();
        else if (invalidated.contains(active))
            isActive = readActive();
        if (isActive && !*isActive) Q_EMIT events_.sessionDidResignActive();
    }

    void screenSaverActiveChanged(bool active) {
        if (!active || !fromOwner(session_, screenSaverService)) return;
        Q_EMIT events_.screensDidSleep();
    }

private:
    bool fromOwner(QDBusConnection& bus, const QString& name) {
        if (!calledFromDBus()) return false;
        QDBusConnectionInterface* names = bus.interface();
        if (!names) return false;
        const QDBusReply<QString> owner = names->serviceOwner(name);
        const bool ok =
            SessionEvents::isFromOwner(message().service(), owner.isValid() ? owner.value() : QString());
        if (!ok)
            qCWarning(sessionLog) << "ignored a signal from" << message().service() << "posing as" << name;
        return ok;
    }

    std::optional<bool> readActive() {
        QDBusMessage get = QDBusMessage::createMethodCall(logindService, sessionPath, propertiesInterface,
                                                          QStringLiteral("Get"));
        get << logindSession << QStringLiteral("Active");
        const QDBusReply<QDBusVariant> reply = system_.call(get, QDBus::Block, callTimeoutMs);
        if (!reply.isValid()) return std::nullopt;
        return reply.value().variant().toBool();
    }

    SessionEvents& events_;
    QDBusConnection system_;
    QDBusConnection session_;
};

struct SessionEvents::Watch {
    std::unique_ptr<SessionSignalReceiver> receiver;
    bool logind = false;
    QDBusConnection system{QString()};
    QDBusConnection session{QString()};
    QStringList privateConnections; // connections of our own, closed with the watcher
};

namespace {

QDBusConnection busAt(const QString& address, QDBusConnection::BusType standard, QStringList& opened) {
    if (address.isEmpty())
        return standard == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                                      : QDBusConnection::sessionBus();
    static int count = 0;
    const QString name = QStringLiteral("nembor-session-events-%1").arg(++count);
    opened.push_back(name);
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

SessionEvents::SessionEvents(QObject* parent) : SessionEvents(Buses{}, parent) {}

SessionEvents::SessionEvents(Buses buses, QObject* parent)
    : QObject(parent), watch_(std::make_unique<Watch>()) {
    watch_->system = busAt(buses.system, QDBusConnection::SystemBus, watch_->privateConnections);
    watch_->session = busAt(buses.session, QDBusConnection::SessionBus, watch_->privateConnections);
    QDBusConnection& system = watch_->system;
    QDBusConnection& session = watch_->session;
    watch_->receiver = std::make_unique<SessionSignalReceiver>(*this, system, session);
    SessionSignalReceiver* receiver = watch_->receiver.get();
    if (system.isConnected()) {
        // Naming the service makes the bus deliver only what logind's connection sends; the
        // receiver checks the sender again, since the name can change hands.
        watch_->logind =
            system.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"),
                           receiver, SLOT(prepareForSleep(bool)));
        receiver->sessionPath = ownSessionPath(system);
        if (!receiver->sessionPath.isEmpty())
            system.connect(logindService, receiver->sessionPath, propertiesInterface,
                           QStringLiteral("PropertiesChanged"), receiver,
                           SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    } else {
        qCInfo(sessionLog) << "no system bus: sleep and session switches are not seen";
    }
    if (session.isConnected())
        session.connect(screenSaverService, screenSaverPath, screenSaverService,
                        QStringLiteral("ActiveChanged"), receiver, SLOT(screenSaverActiveChanged(bool)));
}

SessionEvents::~SessionEvents() {
    SessionSignalReceiver* receiver = watch_->receiver.get();
    QDBusConnection& system = watch_->system;
    QDBusConnection& session = watch_->session;
    if (system.isConnected()) {
        system.disconnect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"),
                          receiver, SLOT(prepareForSleep(bool)));
        if (!receiver->sessionPath.isEmpty())
            system.disconnect(logindService, receiver->sessionPath, propertiesInterface,
                              QStringLiteral("PropertiesChanged"), receiver,
                              SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    if (session.isConnected())
        session.disconnect(screenSaverService, screenSaverPath, screenSaverService,
                           QStringLiteral("ActiveChanged"), receiver, SLOT(screenSaverActiveChanged(bool)));
    watch_->receiver.reset();
    watch_->system = QDBusConnection(QString());
    watch_->session = QDBusConnection(QString());
    for (const QString& name : watch_->privateConnections)
        QDBusConnection::disconnectFromBus(name);
}

bool SessionEvents::watchingLogind() const {
    return watch_->logind;
}

bool SessionEvents::isFromOwner(const QString& sender, const QString& owner) {
    return !sender.isEmpty() && !owner.isEmpty() && sender == owner;
}

} // namespace nembor

#include "SessionEvents.moc"
