#include "platform/instance/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QUuid>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(logPlatformInstance, "nembor.platform.instance", QtWarningMsg)

const QString objectPath = QStringLiteral("/");
const QString interfaceName = QStringLiteral("com.tovu.KavrelNembor.Instance");
// A later launch waits this long for the running application to take its request.
constexpr int callTimeoutMs = 10'000;

} // namespace

// The object the running application exports: its two calls become the instance's signals.
class InstanceEndpoint : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tovu.KavrelNembor.Instance")

public:
    explicit InstanceEndpoint(SingleInstance* owner) : QObject(owner), owner_(owner) {}

    // Each call is answered as soon as it is taken: what it asks for runs afterwards, from the
    // event loop, however long it takes (opening windows, an alert waiting for the person).
public Q_SLOTS:
    Q_SCRIPTABLE void Open(const QStringList& documents) { requestOpen(documents, {}); }
    Q_SCRIPTABLE void Reopen() { requestReopen({}); }
    Q_SCRIPTABLE void OpenActivated(const QStringList& documents, const QString& token) {
        requestOpen(documents, token);
    }
    Q_SCRIPTABLE void ReopenActivated(const QString& token) { requestReopen(token); }

private:
    void requestOpen(const QStringList& documents, const QString& token) {
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, documents, token] { Q_EMIT owner->openRequested(documents, token); },
            Qt::QueuedConnection);
    }
    void requestReopen(const QString& token) {
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, token] { Q_EMIT owner->reopenRequested(token); }, Qt::QueuedConnection);
    }

    SingleInstance* owner_;
};

struct SingleInstance::Bus {
    QDBusConnection connection;
    QString privateName; // the connection name of a bus given by address, disconnected at the end
    InstanceEndpoint* endpoint = nullptr;
};

QString SingleInstance::defaultServiceName() {
    return QStringLiteral("com.tovu.KavrelNembor");
}

SingleInstance::SingleInstance(QString serviceName, QString busAddress, QObject* parent)
    : QObject(parent), serviceName_(std::move(serviceName)) {
    if (busAddress.isEmpty()) {
        bus_.reset(new Bus{QDBusConnection::sessionBus(), {}});
    } else {
        const QString name =
            QStringLiteral("nembor-instance-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bus_.reset(new Bus{QDBusConnection::connectToBus(busAddress, name), name});
    }
}

SingleInstance::~SingleInstance() {
    release();
    if (!bus_->privateName.isEmpty()) QDBusConnection::disconnectFromBus(bus_->privateName);
}

void SingleInstance::release() {
    if (!primary_) return;
    primary_ = false;
    if (!bus_->connection.isConnected()) return;
    bus_->connection.unregisterObject(objectPath);
    bus_->connection.unregisterService(serviceName_);
    delete bus_->endpoint;
    bus_->endpoint = nullptr;
}

bool SingleInstance::becomePrimary() {
    if (primary_) return true;
    QDBusConnection& connection = bus_->connection;
    if (!connection.isConnected()) {
        qCWarning(logPlatformInstance) << "No session bus; running without the single-instance service:"
                                       << connection.lastError().message();
        return true;
    }
    const auto reply =
        connection.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(logPlatformInstance)
            << "The single-instance name could not be asked for:" << reply.error().message();
        return true;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return false;
    bus_->endpoint = new InstanceEndpoint(this);
    if (!connection.registerObject(objectPath, bus_->endpoint, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(logPlatformInstance) << "The single-instance object could not be exported";
        connection.interface()->unregisterService(serviceName_);
        return true;
    }
    primary_ = true;
    return true;
}

bool SingleInstance::isPrimary() const {
    return primary_;
}

bool SingleInstance::handOver(const QStringList& documents, const QString& activationToken) {
    QDBusConnection& connection = bus_->connection;
    if (!connection.isConnected()) return false;
    const auto send = [&](bool withToken) {
        const QString method = documents.isEmpty() ? QStringLiteral("Reopen") : QStringLiteral("Open");
        QDBusMessage call =
            QDBusMessage::createMethodCall(serviceName_, objectPath, interfaceName,
                                           withToken ? method + QStringLiteral("Activated") : method);
        if (!documents.isEmpty()) call << documents;
        if (withToken) call << activationToken;
        return connection.call(call, QDBus::Block, callTimeoutMs);
    };
    QDBusMessage reply = send(true);
    // A running application of an earlier version knows only the calls without the token.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        reply = send(false);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(logPlatformInstance)
            << "The running application did not take the request:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace nembor

#include "SingleInstance.moc"
