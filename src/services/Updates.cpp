#include "services/Updates.h"

#include "platform/core/AppEnvironment.h"
#include "services/SelfUpdate.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>

namespace nembor {

Q_LOGGING_CATEGORY(lcUpdates, "nembor.services.updates")

namespace {

const QString kCheckForUpdates = QString::fromLatin1(SettingsKey::checkForUpdates);
const QString kAnnouncedBuild = QStringLiteral("announcedUpdateBuild");
const QString kCriticalBuild = QStringLiteral("criticalUpdateAlertBuild");
const QString kCriticalDate = QStringLiteral("criticalUpdateAlertDate");
const QString kInstallNow = QStringLiteral("-KavrelNemborInstallUpdateNow");

// The updater's own settings: its automatic-check switch first.
const QString kFrameworkAutomaticChecks = QStringLiteral("updater.automaticChecks");

double secondsBetween(const QDateTime& earlier, const QDateTime& later) {
    return static_cast<double>(earlier.msecsTo(later)) / 1000.0;
}

} // namespace

Updates::Updates(SettingsStore& defaults, ServiceContext context, QStringList launchArguments,
                 QObject* parent)
    : QObject(parent), defaults_(defaults), context_(std::move(context)),
      arguments_(std::move(launchArguments)), loop_(this, context_.bootClock) {
    connect(&defaults_, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == kCheckForUpdates) Q_EMIT checkForUpdatesChanged();
    });
}

Updates::~Updates() {
    if (call_) call_->cancel();
}

Updates& Updates::shared() {
    static Updates* instance = new Updates(SettingsStore::shared(), ServiceContext::standard(),
                                           QCoreApplication::arguments(), QCoreApplication::instance());
    return *instance;
}

QString Updates::primaryPath() {
    return QStringLiteral("/api/v1/updates/nembor-") + systemName();
}
QString Updates::fallbackPath() {
    return QStringLiteral("/updates/nembor-") + systemName() + QStringLiteral(".json");
}

const QStringList& Updates::frameworkKeys() {
    static const QStringList keys = {
        kFrameworkAutomaticChecks,
        QStringLiteral("updater.automaticInstall"),
        QStringLiteral("updater.skippedVersion"),
        QStringLiteral("updater.skippedMinorVersion"),
        QStringLiteral("updater.skippedMajorVersion"),
        QStringLiteral("updater.checkInterval"),
        QStringLiteral("updater.lastCheckTime"),
    };
    return keys;
}

bool Updates::checkForUpdates() const {
    return defaults_.boolValue(kCheckForUpdates).value_or(true);
}

void Updates::setCheckForUpdates(bool on) {
    const bool before = checkForUpdates();
    defaults_.setBool(kCheckForUpdates, on);
    // The store announces a change of the stored value; a launch argument can hide it.
    if (before == checkForUpdates() && before != on) Q_EMIT checkForUpdatesChanged();
}

void Updates::resetFrameworkDefaults(SettingsStore& defaults) {
    if (!defaults.contains(kCheckForUpdates))
        if (const auto carried = defaults.boolValue(kFrameworkAutomaticChecks))
            defaults.setBool(kCheckForUpdates, *carried);
    for (const QString& key : frameworkKeys())
        defaults.remove(key);
}

bool Updates::installNowArgument() const {
    // A "-key value" launch argument reaches the defaults as text, so the argument itself decides:
    // present with any value (even a false one), the switch is on.
    return arguments_.contains(kInstallNow);
}

qint64 Updates::parseBuild(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && !text.trimmed().isEmpty() && text.trimmed() == text ? value : 0;
}

qint64 Updates::runningBuild() const {
    return parseBuild(context_.appBuild);
}

bool Updates::isNewer(qint64 runningBuild, SystemVersion runningSystem, const UpdateManifest& manifest) {
    if (manifest.build <= runningBuild) return false;
    if (!manifest.minimumOS) return true;
    return !(runningSystem < parseSystemVersion(*manifest.minimumOS));
}

UpdateAnnouncement Updates::loadAnnouncement() const {
    UpdateAnnouncement announcement;
    announcement.announcedBuild = defaults_.intValue(kAnnouncedBuild, 0);
    if (const auto text = defaults_.textValue(kCriticalDate)) {
        const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (date.isValid())
            announcement.criticalAlert =
                UpdateAnnouncement::CriticalAlert{defaults_.intValue(kCriticalBuild, 0), date.toUTC()};
    }
    return announcement;
}

void Updates::saveAnnouncement(const UpdateAnnouncement& announcement) {
    defaults_.setInt(kAnnouncedBuild, static_cast<int>(announcement.announcedBuild));
    if (announcement.criticalAlert) {
        defaults_.setInt(kCriticalBuild, static_cast<int>(announcement.criticalAlert->build));
        defaults_.setText(kCriticalDate,
                          announcement.criticalAlert->date.toUTC().toString(Qt::ISODateWithMs));
    } else {
        defaults_.remove(kCriticalBuild);
        defaults_.remove(kCriticalDate);
    }
}

void Updates::start() {
    resetFrameworkDefaults(defaults_);
    loop_.stop();
    loop_.start(installNowArgument() ? 5 : 60, [this] { wake(); });
}

void Updates::wake() {
    QPointer<Updates> self(this);
    checkIfDue([self] {
        if (self)
            self->loop_.start(kWakeInterval, [self] {
                if (self) self->wake();
            });
    });
}

void Updates::checkIfDue(std::function<void()> done) {
    if (!done) done = [] {};
    if (!checkForUpdates()) return done();
    const QDateTime now = context_.now();
    if (!lastChecked_ || secondsBetween(*lastChecked_, now) >= kCheckInterval)
        return check(false, std::move(done));
    if (!available_ || !available_->critical) return done();
    UpdateAnnouncement announcement = loadAnnouncement();
    const auto& alert = announcement.criticalAlert;
    const bool showAgain =
        !alert || alert->build != available_->build || secondsBetween(alert->date, now) >= kCriticalRepeat;
    if (!showAgain) return done();
    announcement.announcedBuild = available_->build;
    announcement.criticalAlert = UpdateAnnouncement::CriticalAlert{available_->build, now};
    saveAnnouncement(announcement);
    showUpdateAlert(*available_, std::move(done));
}

void Updates::check(bool userInitiated, std::function<void()> done) {
    if (!done) done = [] {};
    if (isChecking_) return done();
    setIsChecking(true);
    QPointer<Updates> self(this);
    fetchFromAPI([self, userInitiated, done](std::expected<UpdateManifest, QString> result) mutable {
        if (self) self->finishCheck(userInitiated, std::move(result), std::move(done));
    });
}

void Updates::finishCheck(bool userInitiated, std::expected<UpdateManifest, QString> result,
                          std::function<void()> done) {
    QPointer<Updates> self(this);
    auto finish = [self, done = std::move(done)] {
        if (self) self->setIsChecking(false);
        done();
    };
    if (!result) {
        qCInfo(lcUpdates) << "update check failed:" << result.error();
        if (userInitiated) return showCheckFailedAlert(std::move(finish));
        return finish();
    }
    setLastChecked(context_.now());
    const bool checkedBefore = checkedSinceLaunch_;
    checkedSinceLaunch_ = true;
    if (!isNewer(runningBuild(), context_.system, *result)) {
        setAvailable(std::nullopt);
        if (userInitiated) return showUpToDateAlert(std::move(finish));
        return finish();
    }
    setAvailable(*result);
    if (installNowArgument()) {
        install(*result);
        return finish();
    }
    announce(*result, userInitiated, checkedBefore, std::move(finish));
}

void Updates::announce(const UpdateManifest& manifest, bool userInitiated, bool checkedBefore,
                       std::function<void()> done) {
    const QDateTime now = context_.now();
    UpdateAnnouncement announcement = loadAnnouncement();
    if (!userInitiated) {
        bool skip = false;
        if (manifest.critical) {
            const auto& alert = announcement.criticalAlert;
            skip = checkedBefore && alert && alert->build == manifest.build &&
                   secondsBetween(alert->date, now) < kCriticalRepeat;
        } else {
            skip = announcement.announcedBuild == manifest.build;
        }
        if (skip) return done();
    }
    announcement.announcedBuild = manifest.build;
    if (manifest.critical)
        announcement.criticalAlert = UpdateAnnouncement::CriticalAlert{manifest.build, now};
    saveAnnouncement(announcement);
    showUpdateAlert(manifest, std::move(done));
}

void Updates::fetchFromAPI(std::function<void(std::expected<UpdateManifest, QString>)> done) {
    QPointer<Updates> self(this);
    fetchOne(primaryPath(),
             [self, done = std::move(done)](std::expected<UpdateManifest, QString> primary) mutable {
                 if (primary || !self) return done(std::move(primary));
                 qCInfo(lcUpdates) << "primary manifest address failed:" << primary.error();
                 self->fetchOne(fallbackPath(), std::move(done));
             });
}

void Updates::fetchOne(const QString& path,
                       std::function<void(std::expected<UpdateManifest, QString>)> done) {
    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.url = context_.endpoint(path);
    request.headers = {{"User-Agent", "Kavrel Nembor"}};
    request.timeoutSeconds = context_.requestTimeoutSeconds;
    request.ignoreLocalCache = true;
    HttpCallbacks callbacks;
    callbacks.onFinished = [done = std::move(done)](HttpResult result) {
        if (!result) return done(std::unexpected(result.error().message));
        if (result->status != 200)
            return done(std::unexpected(QStringLiteral("bad server response %1").arg(result->status)));
        done(UpdateManifest::decode(result->body));
    };
    call_ = context_.transport->send(request, std::move(callbacks));
}

void Updates::showUpdateAlert(const UpdateManifest& manifest, std::function<void()> done) {
    if (!done) done = [] {};
    if (!prompts_.updateAlert) return done();
    QPointer<Updates> self(this);
    prompts_.updateAlert(manifest, [self, manifest, done = std::move(done)](AlertChoice choice) {
        if (self) {
            if (choice == AlertChoice::update)
                self->install(manifest);
            else if (choice == AlertChoice::download)
                self->download(manifest);
            else if (choice == AlertChoice::whatsNew && manifest.notes)
                self->openWebAddress(*manifest.notes);
        }
        done();
    });
}

void Updates::showUpToDateAlert(std::function<void()> done) {
    if (!done) done = [] {};
    if (!prompts_.upToDateAlert) return done();
    prompts_.upToDateAlert(std::move(done));
}

void Updates::showCheckFailedAlert(std::function<void()> done) {
    if (!done) done = [] {};
    if (!prompts_.checkFailedAlert) return done();
    prompts_.checkFailedAlert(std::move(done));
}

void Updates::install(const UpdateManifest& manifest) {
    if (installer_) return installer_(manifest);
    SelfUpdate::shared().start(manifest);
}

QUrl Updates::downloadAddress(const UpdateManifest& manifest) {
    return manifest.file.value_or(manifest.download);
}

void Updates::download(const UpdateManifest& manifest) {
    openWebAddress(downloadAddress(manifest));
}

void Updates::openWebAddress(const QUrl& url) {
    if (!isSecureWebAddress(url)) {
        qCWarning(lcUpdates) << "not opening an address that is not https:" << url.toDisplayString();
        return;
    }
    if (openUrl_) return openUrl_(url);
    QDesktopServices::openUrl(url);
}

void Updates::setAvailable(std::optional<UpdateManifest> value) {
    if (available_ == value) return;
    available_ = std::move(value);
    Q_EMIT availableChanged();
}

void Updates::setIsChecking(bool value) {
    if (isChecking_ == value) return;
    isChecking_ = value;
    Q_EMIT isCheckingChanged();
}

void Updates::setLastChecked(std::optional<QDateTime> value) {
    if (lastChecked_ == value) return;
    lastChecked_ = std::move(value);
    Q_EMIT lastCheckedChanged();
}

} // namespace nembor
