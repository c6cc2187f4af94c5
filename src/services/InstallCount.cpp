#include "services/InstallCount.h"

#include "platform/core/AppEnvironment.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

namespace nembor {

Q_LOGGING_CATEGORY(lcInstallCount, "nembor.services.installcount")

namespace {

const QString kCountInstallation = QString::fromLatin1(SettingsKey::countInstallation);
const QString kCountedDay = QStringLiteral("installationCountedDay");
const QString kInstallationNumber = QStringLiteral("installationNumber");
// 24 ASCII characters, the last a line feed.
constexpr char kSalt[] = "KavrelNembor-install-v1\n";
static_assert(sizeof kSalt - 1 == 24);

} // namespace

InstallCount::InstallCount(SettingsStore& defaults, ServiceContext context, Transport transport,
                           MachineID machineID, bool isAvailable, QObject* parent)
    : QObject(parent), defaults_(defaults), context_(std::move(context)), transport_(std::move(transport)),
      machineID_(std::move(machineID)), isAvailable_(isAvailable), loop_(this, context_.bootClock) {
    connect(&defaults_, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == kCountInstallation) Q_EMIT countInstallationChanged();
    });
}

InstallCount& InstallCount::shared() {
    static InstallCount* instance = [] {
        const ServiceContext& context = ServiceContext::standard();
        return new InstallCount(
            SettingsStore::shared(), context, defaultTransport(context.transport),
            [] { return hardwareUUID(); }, availability(QCoreApplication::arguments()),
            QCoreApplication::instance());
    }();
    return *instance;
}

const QStringList& InstallCount::automationWords() {
    static const QStringList words = {
        QStringLiteral("probeTarget"),       QStringLiteral("probeRecover"),
        QStringLiteral("probeCleanup"),      QStringLiteral("showcase"),
        QStringLiteral("seekOutput"),        QStringLiteral("createSampleProject"),
        QStringLiteral("createSampleGuide"), QStringLiteral("openProject"),
        QStringLiteral("exportLatest"),      QStringLiteral("createCaptions"),
        QStringLiteral("showSettings"),      QStringLiteral("showWindow"),
        QStringLiteral("appearance"),
    };
    return words;
}

bool InstallCount::availability(const QStringList& launchArguments, bool underTestProgram) {
    if (underTestProgram) return false;
    for (const QString& argument : launchArguments)
        if (argument.startsWith(QLatin1Char('-')) && automationWords().contains(argument.mid(1)))
            return false;
    return true;
}

InstallCount::Transport InstallCount::defaultTransport(std::shared_ptr<HttpTransport> transport) {
    return [transport](const HttpRequest& request, std::function<void(bool)> done) {
        HttpCallbacks callbacks;
        // The call keeps itself alive until it ends.
        callbacks.onFinished = [done = std::move(done)](HttpResult result) { done(result.has_value()); };
        transport->send(request, std::move(callbacks));
    };
}

std::optional<QString> InstallCount::hardwareUUID(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.read(4096)).trimmed().toLower();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool InstallCount::countInstallation() const {
    return defaults_.boolValue(kCountInstallation).value_or(true);
}

void InstallCount::setCountInstallation(bool on) {
    const bool before = countInstallation();
    defaults_.setBool(kCountInstallation, on);
    if (before == countInstallation() && before != on) Q_EMIT countInstallationChanged();
}

void InstallCount::start() {
    if (!isAvailable_) return;
    loop_.stop();
    loop_.start(60, [this] { wake(); });
}

void InstallCount::wake() {
    QPointer<InstallCount> self(this);
    countIfNeeded(context_.now(), [self] {
        if (self)
            self->loop_.start(3600, [self] {
                if (self) self->wake();
            });
    });
}

void InstallCount::countIfNeeded(const QDateTime& now, std::function<void()> done) {
    if (!done) done = [] {};
    if (!isAvailable_ || !countInstallation()) return done();
    const QString day = dayKey(now);
    if (defaults_.textValue(kCountedDay) == day) return done();
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.url = endpoint();
    request.headers = {{"Content-Type", "application/json"}};
    request.body = requestBody(installationID(), context_.appVersion, context_.system);
    request.timeoutSeconds = context_.requestTimeoutSeconds;
    request.ephemeral = true;
    QPointer<InstallCount> self(this);
    transport_(request, [self, day, done = std::move(done)](bool sent) {
        if (self && sent) self->defaults_.setText(kCountedDay, day);
        if (!sent) qCInfo(lcInstallCount) << "the installation count did not reach the service";
        done();
    });
}

QString InstallCount::installationID() const {
    if (machineID_)
        if (const auto machine = machineID_())
            return hashedInstallationID(QStringLiteral("nembor"), *machine);
    if (const auto stored = defaults_.textValue(kInstallationNumber);
        stored && isValidInstallationNumber(*stored))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    defaults_.setText(kInstallationNumber, made);
    return made;
}

QString InstallCount::hashedInstallationID(const QString& product, const QString& hardwareID) {
    const QByteArray input = QByteArray(kSalt) + product.toUtf8() + '\n' + hardwareID.toUtf8();
    QByteArray bytes = QCryptographicHash::hash(input, QCryptographicHash::Sha256).left(16);
    bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20, 12));
}

bool InstallCount::isValidInstallationNumber(const QString& text) {
    return text.size() == 36 && !QUuid::fromString(text).isNull() && text == text.toLower();
}

QString InstallCount::dayKey(const QDateTime& date) {
    const QDate day = date.toUTC().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QByteArray InstallCount::requestBody(const QString& installationID, const QString& appVersion,
                                     const SystemVersion& system) {
    QJsonObject body; // keys are kept sorted
    body.insert(QStringLiteral("install"), installationID);
    body.insert(QStringLiteral("os"), osVersionText(system));
    body.insert(QStringLiteral("platform"), systemName());
    body.insert(QStringLiteral("product"), QStringLiteral("nembor"));
    body.insert(QStringLiteral("version"), appVersion);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace nembor
