#pragma once

// The installer: takes an update that the user (or the install-now switch) chose, hands it to
// the updater, answers the updater's questions at once, keeps the progress model for the
// progress panel, and offers a manual download from the manifest's address when the updater
// cannot do the job (among others: an installation that the package manager owns, an archive
// whose signature or digest does not check out).
//
// The panel and the alert belong to the windows and are reached through Host.
//
// Threads: main thread only.

#include "services/SelfUpdateProgress.h"
#include "services/UpdateManifest.h"
#include "services/Updater.h"
#include "services/UpdaterDriver.h"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace nembor {

class SelfUpdate : public QObject, public UpdaterDriver {
    Q_OBJECT

public:
    struct Host {
        // Makes and shows the progress panel (centred, in front, with keyboard focus).
        std::function<void(SelfUpdateProgress&)> showPanel;
        // Gives the open panel keyboard focus and brings it to the front.
        std::function<void()> raisePanel;
        std::function<void()> closePanel;
        // The manual-download alert; answers true for "Download".
        std::function<void(std::function<void(bool download)>)> fallbackAlert;
        // Opens a web address in the browser (the desktop's handler unless set).
        std::function<void(const QUrl&)> openUrl;
    };
    // The manual-download alert's texts; siteName is the vendor's site.
    struct FallbackAlertText {
        QString message;
        QString informative;
        QString download;
        QString cancel;
    };
    static FallbackAlertText fallbackAlertText(const QString& siteName);
    // The application's answers when the new version goes in: whether it may quit now (nothing
    // would be lost), and the start of the installed program in place of this run.
    struct Quitting {
        std::function<bool()> prepareToQuit;
        std::function<bool(const QString& program)> relaunch;
    };

    using UpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(UpdaterDriver&)>;

    explicit SelfUpdate(UpdaterFactory makeUpdater, QObject* parent = nullptr);
    ~SelfUpdate() override;

    // The application's installer over the real updater, the vendor's feed and the trusted key.
    static SelfUpdate& shared();
    // The key that update archives must be signed with: the one the build put into the program
    // (empty when it gave none, and then no archive is trusted). Nothing read at run time, no
    // setting and no launch argument, replaces it; tests hand their own key to Updater::Config.
    static QString trustedPublicKey();

    void setHost(Host host) { host_ = std::move(host); }
    const Host& host() const { return host_; }
    // Used by the application's installer (shared()) from its next step on.
    void setQuitting(Quitting quitting) { quitting_ = std::move(quitting); }
    const Quitting& quitting() const { return quitting_; }

    // Whether this build can install an update itself: an updater starts here (a signing key is
    // built in, the installation is a folder of the application's own that can be replaced, the
    // feed is https). When it cannot, the person is offered only the download from the start.
    // Asked again each time, as the updater's start is.
    bool canInstall();
    void start(const UpdateManifest& manifest);
    void cancel();
    void restart();

    SelfUpdateProgress& progress() { return progress_; }
    bool isPanelOpen() const { return panelOpen_; }
    const std::optional<QUrl>& fallback() const { return fallback_; }
    bool hasCancellation() const { return static_cast<bool>(cancellation_); }
    bool hasRetryQuitting() const { return static_cast<bool>(retryQuitting_); }

    // UpdaterDriver
    void automaticChecksPermission(std::function<void(bool, bool)> reply) override;
    void userCheckBegan(Action cancel) override;
    void updateFound(const UpdateFeedItem& item, std::function<void(UpdateChoice)> reply) override;
    void noUpdateFound(const QString& error, Action acknowledge) override;
    void errorOccurred(const QString& error, Action acknowledge) override;
    void downloadBegan(Action cancel) override;
    void expectedLengthKnown(std::uint64_t length) override;
    void dataReceived(std::uint64_t length) override;
    void extractionBegan() override;
    void extractionProgress(double fraction) override;
    void readyToInstall(std::function<void(bool)> reply) override;
    void installing(bool terminated, Action retryQuitting) override;
    void installedAndRelaunched(Action acknowledge) override;
    void focusUpdate() override;
    void dismissInstallation() override;

Q_SIGNALS:
    void panelOpenChanged();

private:
    void makePanel(const SelfUpdatePhase& phase);
    void closePanel();
    void showFallbackAlert();

    UpdaterFactory makeUpdater_;
    Host host_;
    Quitting quitting_;
    SelfUpdateProgress progress_;
    std::unique_ptr<SoftwareUpdater> updater_;
    bool panelOpen_ = false;
    std::optional<QUrl> fallback_;
    Action cancellation_;
    Action retryQuitting_;
    std::uint64_t expectedLength_ = 0;
    std::uint64_t receivedLength_ = 0;
};

} // namespace nembor
