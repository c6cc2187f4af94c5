#pragma once

// The update checker: about once a day (and whenever the user asks) it fetches the vendor's
// update manifest, compares it with the running build and system, keeps the result as observable
// state, decides when an available update is announced, remembers what it announced across
// launches, and hands a chosen update to the installer.
//
// The alerts belong to the windows: they are reached through Prompts, each of which calls its
// completion when the alert has closed. Without a prompt an alert counts as closed at once with
// "Later".
//
// Threads: main thread only; requests are awaited on the event loop.

#include "platform/core/SettingsStore.h"
#include "services/ServiceContext.h"
#include "services/UpdateManifest.h"
#include "services/WakeTimer.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace nembor {

// What was announced: the last announced build, and when and for which build the last critical
// alert was shown.
struct UpdateAnnouncement {
    struct CriticalAlert {
        qint64 build = 0;
        QDateTime date;
        friend bool operator==(const CriticalAlert&, const CriticalAlert&) = default;
    };
    qint64 announcedBuild = 0;
    std::optional<CriticalAlert> criticalAlert;
    friend bool operator==(const UpdateAnnouncement&, const UpdateAnnouncement&) = default;
};

class Updates : public QObject {
    Q_OBJECT

public:
    // download: the alert of a build that cannot install updates itself offered the download.
    enum class AlertChoice { update, whatsNew, later, download };

    struct Prompts {
        // The update alert for a manifest; answers with the button pressed.
        std::function<void(const UpdateManifest&, std::function<void(AlertChoice)>)> updateAlert;
        std::function<void(std::function<void()>)> upToDateAlert;
        std::function<void(std::function<void()>)> checkFailedAlert;
    };

    Updates(SettingsStore& defaults, ServiceContext context, QStringList launchArguments,
            QObject* parent = nullptr);
    ~Updates() override;

    // The application's checker over the standard settings and the vendor's service.
    static Updates& shared();

    const std::optional<UpdateManifest>& available() const { return available_; }
    bool isChecking() const { return isChecking_; }
    const std::optional<QDateTime>& lastChecked() const { return lastChecked_; }
    // The switch for automatic checks ("checkForUpdates"; absent means on).
    bool checkForUpdates() const;
    void setCheckForUpdates(bool on);

    // Starts (or restarts) the hourly loop: the first wake after 60 s (5 s with the install-now
    // switch), then every 3,600 s, on a clock that counts while the computer sleeps.
    void start();
    // One hourly wake: a check when due, else a repeated announcement of a known critical update.
    void checkIfDue(std::function<void()> done = {});
    // One check; done runs after its alert, if any, has closed. Dropped while a check runs.
    void check(bool userInitiated, std::function<void()> done = {});
    // The manifest from the primary address, else from the fallback address.
    void fetchFromAPI(std::function<void(std::expected<UpdateManifest, QString>)> done);

    // True when the manifest's build is above the running build and the running system is not
    // below its minimum system version.
    static bool isNewer(qint64 runningBuild, SystemVersion runningSystem, const UpdateManifest& manifest);
    // A build number text as a decimal integer with an optional sign; anything else is 0.
    static qint64 parseBuild(const QString& text);
    qint64 runningBuild() const;
    bool installNowArgument() const;

    UpdateAnnouncement loadAnnouncement() const;
    void saveAnnouncement(const UpdateAnnouncement& announcement);
    // Carries the updater's own automatic-check switch over once and removes its settings.
    static void resetFrameworkDefaults(SettingsStore& defaults);

    // The update alert and its action: Update starts the installer, Download opens the download
    // address, What's New opens the notes.
    void showUpdateAlert(const UpdateManifest& manifest, std::function<void()> done = {});
    void showUpToDateAlert(std::function<void()> done = {});
    void showCheckFailedAlert(std::function<void()> done = {});

    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    // Who installs a chosen update (SelfUpdate::shared().start unless set).
    void setInstaller(std::function<void(const UpdateManifest&)> installer) {
        installer_ = std::move(installer);
    }
    // Opens a web address in the browser (the desktop's handler unless set); only https.
    void setOpenUrl(std::function<void(const QUrl&)> open) { openUrl_ = std::move(open); }
    // The address a person downloads the update from by hand: the manifest's archive, else its
    // download page.
    static QUrl downloadAddress(const UpdateManifest& manifest);
    // Opens downloadAddress in the browser (only https).
    void download(const UpdateManifest& manifest);

    static QString primaryPath();
    static QString fallbackPath();
    // Seconds after which a check is due again, and between two critical alerts.
    static constexpr double kCheckInterval = 86'340;
    static constexpr double kCriticalRepeat = 14'400;
    static constexpr double kWakeInterval = 3'600;

    // Keys of the updater's own settings that resetFrameworkDefaults removes.
    static const QStringList& frameworkKeys();

    // The loop's timer, for tests that move its clock.
    WakeTimer& loopTimer() { return loop_; }

Q_SIGNALS:
    void availableChanged();
    void isCheckingChanged();
    void lastCheckedChanged();
    void checkForUpdatesChanged();

private:
    void wake();
    void fetchOne(const QString& path, std::function<void(std::expected<UpdateManifest, QString>)> done);
    void finishCheck(bool userInitiated, std::expected<UpdateManifest, QString> result,
                     std::function<void()> done);
    void announce(const UpdateManifest& manifest, bool userInitiated, bool checkedBefore,
                  std::function<void()> done);
    void setAvailable(std::optional<UpdateManifest> value);
    void setIsChecking(bool value);
    void setLastChecked(std::optional<QDateTime> value);
    void install(const UpdateManifest& manifest);
    void openWebAddress(const QUrl& url);

    SettingsStore& defaults_;
    ServiceContext context_;
    QStringList arguments_;
    Prompts prompts_;
    std::function<void(const UpdateManifest&)> installer_;
    std::function<void(const QUrl&)> openUrl_;
    WakeTimer loop_;

    std::optional<UpdateManifest> available_;
    bool isChecking_ = false;
    std::optional<QDateTime> lastChecked_;
    bool checkedSinceLaunch_ = false;
    std::shared_ptr<HttpCall> call_;
};

} // namespace nembor
