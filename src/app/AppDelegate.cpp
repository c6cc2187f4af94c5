#include "app/AppDelegate.h"

#include "app/DocumentRouting.h"

#include <QDir>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace nembor {

AppDelegate::AppDelegate(LaunchServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

void AppDelegate::finishLaunching() {
    services_.applyAppearance();
    services_.migrateDefaults(services_.welcomeGuideSeen());
    if (!services_.welcomeGuideSeen()) {
        services_.markWelcomeGuideSeen();
        services_.showWelcomeWindow();
    }
    services_.startInstallCount();
    services_.startUpdates();
    services_.startSettingsSync();
    QTimer::singleShot(0, this, &AppDelegate::runLaunchTask);
}

void AppDelegate::runLaunchTask() {
    const QString folder = services_.projectsFolder();
    QPointer<AppDelegate> self(this);
    services_.migrateOlderProjects(folder, [self] {
        if (!self) return;
        self->services_.reloadLibrary();
        self->services_.checkRecovery([self] {
            if (!self) return;
            self->openLaunchProject();
            self->launchTaskFinished_ = true;
            Q_EMIT self->launchTaskDone();
        });
    });
}

void AppDelegate::openLaunchProject() {
    const std::optional<QString> value = services_.launchProject();
    if (!value) return;
    std::optional<QString> location = *value;
    if (*value == QLatin1String("latest")) location = services_.newestPackage(services_.projectsFolder());
    if (!location) return;
    route(*location);
}

void AppDelegate::route(const QString& location) {
    if (documentKind(location) == DocumentKind::guide)
        services_.openGuide(location);
    else
        services_.openProject(location);
}

void AppDelegate::openDocuments(const QStringList& locations) {
    const auto now = services_.now ? services_.now() : std::chrono::steady_clock::now();
    QStringList cannotOpen;
    QStringList leftOver;
    QSet<QString> seen;
    for (const QString& location : locations) {
        if (!isHandedOverDocument(location)) continue;
        // One window per package: the same path given twice is opened once.
        if (const QString clean = QDir::cleanPath(location); seen.contains(clean))
            continue;
        else
            seen.insert(clean);
        if (!packageFolderExists(location))
            cannotOpen << location;
        else if (!admitHandedOver(now))
            leftOver << location;
        else
            route(location);
    }
    if (!cannotOpen.isEmpty() || !leftOver.isEmpty()) reportUnopened(cannotOpen, leftOver);
}

bool AppDelegate::admitHandedOver(std::chrono::steady_clock::time_point now) {
    const auto since = now - std::chrono::seconds(kHandedOverSeconds);
    while (!handedOverOpenings_.empty() && handedOverOpenings_.front() <= since)
        handedOverOpenings_.pop_front();
    if (handedOverOpenings_.size() >= std::size_t(kMostHandedOverWindows)) return false;
    handedOverOpenings_.push_back(now);
    return true;
}

void AppDelegate::reportUnopened(const QStringList& cannotOpen, const QStringList& leftOver) {
    // The lists of the alert that shows grow; a new alert starts them afresh.
    if (!unopened_.showing) unopened_ = {};
    for (const QString& location : cannotOpen)
        if (!unopened_.named.contains(location)) {
            unopened_.named.insert(location);
            unopened_.cannotOpen << location;
        }
    for (const QString& location : leftOver)
        if (!unopened_.named.contains(location)) {
            unopened_.named.insert(location);
            unopened_.leftOver << location;
        }
    const QString message = unopenedDocumentsMessage(unopened_.cannotOpen, unopened_.leftOver);
    unopened_.showing = true;
    QPointer<AppDelegate> self(this);
    auto dismissed = [self] {
        if (self) self->unopened_ = {};
    };
    if (services_.showUnopenedDocuments) {
        services_.showUnopenedDocuments(message, std::move(dismissed));
    } else {
        if (services_.showError) services_.showError(message);
        dismissed();
    }
}

bool AppDelegate::handleReopen() {
    if (!services_.recordingPhase().isActive()) return true;
    services_.stopRecording([] {});
    return false;
}

void AppDelegate::openSampleProject() {
    const auto show = [this](std::optional<double> part) {
        if (services_.showSampleProgress) services_.showSampleProgress(part);
    };
    if (sampleProgress_) {
        show(sampleProgress_);
        return;
    }
    sampleProgress_ = 0.0;
    show(sampleProgress_);
    QPointer<AppDelegate> self(this);
    services_.createSample(
        [self, show](double part) {
            if (!self || !self->sampleProgress_) return;
            self->sampleProgress_ = std::max(*self->sampleProgress_, part);
            show(self->sampleProgress_);
        },
        [self, show](std::expected<QString, QString> made) {
            if (!self) return;
            self->sampleProgress_.reset();
            show(std::nullopt);
            if (!made) {
                self->services_.showError(made.error());
                return;
            }
            self->services_.reloadLibrary();
            self->services_.openProject(*made);
        });
}

} // namespace nembor
