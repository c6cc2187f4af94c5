#include "services/SelfUpdate.h"

#include "services/ServiceContext.h"
#include "services/Updates.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

#include <algorithm>

namespace nembor {

Q_LOGGING_CATEGORY(lcSelfUpdate, "nembor.services.selfupdate")

SelfUpdate::SelfUpdate(UpdaterFactory makeUpdater, QObject* parent)
    : QObject(parent), makeUpdater_(std::move(makeUpdater)) {}

SelfUpdate::~SelfUpdate() = default;

QString SelfUpdate::trustedPublicKey() {
#ifdef NEMBOR_UPDATE_PUBLIC_KEY
    return QStringLiteral(NEMBOR_UPDATE_PUBLIC_KEY);
#else
    return {};
#endif
}

SelfUpdate& SelfUpdate::shared() {
    static SelfUpdate* instance = new SelfUpdate(
        [](UpdaterDriver& driver) -> std::unique_ptr<SoftwareUpdater> {
            const ServiceContext& context = ServiceContext::standard();
            Updater::Config config;
            config.feedUrl = context.endpoint(Updater::feedPath());
            // Only the key built into the program: no setting or launch argument can make it
            // trust another signer.
            config.publicKey = trustedPublicKey();
            config.runningBuild = Updates::parseBuild(context.appBuild);
            // Found once: the running program does not move, and finding it asks the package
            // manager, which may take seconds (the update alert and the settings ask each time).
            static const InstallationLocation location = InstallationLocation::detect();
            config.location = location;
            config.transport = context.transport;
            // The application's answers are read when they are needed, so they may be set later.
            const SelfUpdate* self = static_cast<SelfUpdate*>(&driver);
            config.prepareToQuit = [self] {
                return !self->quitting_.prepareToQuit || self->quitting_.prepareToQuit();
            };
            config.relaunch = [self](const QString& program) {
                if (self->quitting_.relaunch) return self->quitting_.relaunch(program);
                if (!QProcess::startDetached(program, {})) return false;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
                return true;
            };
            return std::make_unique<Updater>(std::move(config), driver);
        },
        QCoreApplication::instance());
    return *instance;
}

SelfUpdate::FallbackAlertText SelfUpdate::fallbackAlertText(const QString& siteName) {
    FallbackAlertText text;
    //: Alert after the automatic update failed: title
    text.message = QCoreApplication::translate("SelfUpdate", "Nembor could not install the update");
    //: Alert after the automatic update failed: %1 is the vendor's site
    text.informative = QCoreApplication::translate(
                           "SelfUpdate", "Download it from %1 instead, then put the new Kavrel Nembor from "
                                         "the archive in place of the old one. Your settings stay.")
                           .arg(siteName);
    //: Update alert: downloads the new version
    text.download = QCoreApplication::translate("SelfUpdate", "Download");
    text.cancel = QCoreApplication::translate("SelfUpdate", "Cancel");
    return text;
}

bool SelfUpdate::canInstall() {
    if (updater_) return true;
    auto made = makeUpdater_(*this);
    const auto started = made->start();
    if (!started) {
        qCInfo(lcSelfUpdate) << "the updater cannot install here:" << started.error();
        return false;
    }
    updater_ = std::move(made);
    return true;
}

void SelfUpdate::start(const UpdateManifest& manifest) {
    fallback_ = Updates::downloadAddress(manifest);
    if (panelOpen_) {
        if (host_.raisePanel) host_.raisePanel();
        return;
    }
    if (!canInstall()) {
        showFallbackAlert();
        return;
    }
    makePanel(SelfUpdatePhase::preparing());
    updater_->checkForUpdates();
}

void SelfUpdate::makePanel(const SelfUpdatePhase& phase) {
    progress_.setPhase(phase);
    if (panelOpen_) return;
    panelOpen_ = true;
    if (host_.showPanel) host_.showPanel(progress_);
    Q_EMIT panelOpenChanged();
}

void SelfUpdate::closePanel() {
    if (panelOpen_) {
        panelOpen_ = false;
        if (host_.closePanel) host_.closePanel();
        Q_EMIT panelOpenChanged();
    }
    cancellation_ = {};
    retryQuitting_ = {};
}

void SelfUpdate::cancel() {
    Action action = std::move(cancellation_);
    closePanel();
    if (action) action();
}

void SelfUpdate::restart() {
    if (retryQuitting_) retryQuitting_();
}

void SelfUpdate::showFallbackAlert() {
    closePanel();
    if (!host_.fallbackAlert) return;
    host_.fallbackAlert([this](bool download) {
        if (!download || !fallback_) return;
        if (!isSecureWebAddress(*fallback_)) {
            qCWarning(lcSelfUpdate) << "not opening a download address that is not https:"
                                    << fallback_->toDisplayString();
            return;
        }
        if (host_.openUrl)
            host_.openUrl(*fallback_);
        else
            QDesktopServices::openUrl(*fallback_);
    });
}

void SelfUpdate::automaticChecksPermission(std::function<void(bool, bool)> reply) {
    reply(false, false);
}

void SelfUpdate::userCheckBegan(Action cancel) {
    cancellation_ = std::move(cancel);
    makePanel(SelfUpdatePhase::preparing());
}

void SelfUpdate::updateFound(const UpdateFeedItem&, std::function<void(UpdateChoice)> reply) {
    reply(UpdateChoice::install);
}

void SelfUpdate::noUpdateFound(const QString& error, Action acknowledge) {
    qCInfo(lcSelfUpdate) << "no update found:" << error;
    if (acknowledge) acknowledge();
    showFallbackAlert();
}

void SelfUpdate::errorOccurred(const QString& error, Action acknowledge) {
    qCWarning(lcSelfUpdate) << "update failed:" << error;
    if (acknowledge) acknowledge();
    showFallbackAlert();
}

void SelfUpdate::downloadBegan(Action cancel) {
    cancellation_ = std::move(cancel);
    expectedLength_ = 0;
    receivedLength_ = 0;
    makePanel(SelfUpdatePhase::downloading());
}

void SelfUpdate::expectedLengthKnown(std::uint64_t length) {
    expectedLength_ = length;
    makePanel(SelfUpdatePhase::downloading(0.0));
}

void SelfUpdate::dataReceived(std::uint64_t length) {
    receivedLength_ += length;
    if (expectedLength_ > 0)
        makePanel(SelfUpdatePhase::downloading(
            std::min(1.0, static_cast<double>(receivedLength_) / static_cast<double>(expectedLength_))));
    else
        makePanel(SelfUpdatePhase::downloading());
}

void SelfUpdate::extractionBegan() {
    cancellation_ = {};
    makePanel(SelfUpdatePhase::installing());
}

void SelfUpdate::extractionProgress(double) {
    makePanel(SelfUpdatePhase::installing());
}

void SelfUpdate::readyToInstall(std::function<void(bool)> reply) {
    reply(true);
}

void SelfUpdate::installing(bool terminated, Action retryQuitting) {
    retryQuitting_ = std::move(retryQuitting);
    makePanel(terminated ? SelfUpdatePhase::installing() : SelfUpdatePhase::waitingToQuit());
}

void SelfUpdate::installedAndRelaunched(Action acknowledge) {
    if (acknowledge) acknowledge();
    closePanel();
}

void SelfUpdate::focusUpdate() {
    if (panelOpen_ && host_.raisePanel) host_.raisePanel();
}

void SelfUpdate::dismissInstallation() {
    closePanel();
}

} // namespace nembor
