#include "ServiceTestSupport.h"

#include "platform/core/SettingsStore.h"
#include "services/SelfUpdate.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nembor;
using Kind = SelfUpdatePhase::Kind;

namespace {

// An updater that the test drives: it records the installer's requests and lets the test send
// the reports.
struct FakeUpdater : SoftwareUpdater {
    std::expected<void, QString> startResult;
    int* starts = nullptr;
    int* checks = nullptr;
    std::expected<void, QString> start() override {
        ++*starts;
        return startResult;
    }
    void checkForUpdates() override { ++*checks; }
};

struct Installer {
    Installer() {
        installer =
            std::make_unique<SelfUpdate>([this](UpdaterDriver& d) -> std::unique_ptr<SoftwareUpdater> {
                driver = &d;
                auto updater = std::make_unique<FakeUpdater>();
                updater->starts = &starts;
                updater->checks = &checks;
                if (failStart)
                    updater->startResult = std::unexpected(QStringLiteral("managed by the package manager"));
                return updater;
            });
        SelfUpdate::Host host;
        host.showPanel = [this](SelfUpdateProgress&) { events << "show"; };
        host.raisePanel = [this] { events << "raise"; };
        host.closePanel = [this] { events << "close"; };
        host.fallbackAlert = [this](std::function<void(bool)> answer) {
            events << "fallback";
            answer(download);
        };
        host.openUrl = [this](const QUrl& url) { events << "open " + url.toString(); };
        installer->setHost(host);
    }
    SelfUpdatePhase phase() const { return installer->progress().phase(); }

    std::unique_ptr<SelfUpdate> installer;
    UpdaterDriver* driver = nullptr;
    int starts = 0;
    int checks = 0;
    bool failStart = false;
    bool download = true;
    QStringList events;
};

UpdateManifest manifest(std::optional<QUrl> file, QUrl download = QUrl("https://x.test/download")) {
    UpdateManifest m;
    m.version = "2.5";
    m.build = 121;
    m.download = std::move(download);
    m.file = std::move(file);
    return m;
}

TEST(SelfUpdate, UpdaterThatCannotStartOffersTheManualDownloadAndIsTriedAgain) {
    Installer i;
    i.failStart = true;
    i.installer->start(manifest(std::nullopt));
    EXPECT_EQ(i.events, (QStringList{"fallback", "open https://x.test/download"}));
    EXPECT_FALSE(i.installer->isPanelOpen());
    EXPECT_EQ(i.checks, 0);
    i.installer->start(manifest(QUrl("https://x.test/file.tar.xz")));
    EXPECT_EQ(i.starts, 2);
    EXPECT_EQ(i.events.last(), "open https://x.test/file.tar.xz");
    i.events.clear();
    i.installer->start(manifest(QUrl("http://x.test/file.tar.xz"))); // never opened in the clear
    EXPECT_EQ(i.events, QStringList{"fallback"});
}

TEST(SelfUpdate, StartWhilePanelIsOpenRaisesItAndKeepsOneCheck) {
    Installer i;
    i.installer->start(manifest(std::nullopt));
    EXPECT_EQ(i.starts, 1);
    EXPECT_EQ(i.checks, 1);
    EXPECT_TRUE(i.installer->isPanelOpen());
    EXPECT_EQ(i.phase(), SelfUpdatePhase::preparing());
    i.installer->start(manifest(QUrl("https://x.test/newer")));
    EXPECT_EQ(i.checks, 1);
    EXPECT_EQ(i.events, (QStringList{"show", "raise"}));
    EXPECT_EQ(i.installer->fallback(), QUrl("https://x.test/newer"));
}

TEST(SelfUpdate, DownloadProgress) {
    Installer i;
    i.installer->start(manifest(std::nullopt));
    i.driver->downloadBegan([] {});
    EXPECT_EQ(i.phase(), SelfUpdatePhase::downloading());
    i.driver->dataReceived(100); // length never reported
    EXPECT_EQ(i.phase(), SelfUpdatePhase::downloading());
    EXPECT_EQ(SelfUpdatePanel::bar(i.phase()), SelfUpdatePanel::Bar::indeterminate);
    EXPECT_EQ(SelfUpdatePanel::statusText(i.phase()), "Downloading…");

    i.driver->downloadBegan([] {});
    i.driver->expectedLengthKnown(1000);
    EXPECT_EQ(i.phase(), SelfUpdatePhase::downloading(0.0));
    i.driver->dataReceived(250);
    EXPECT_EQ(i.phase(), SelfUpdatePhase::downloading(0.25));
    i.driver->dataReceived(1000); // beyond the expected length: full
    EXPECT_EQ(i.phase(), SelfUpdatePhase::downloading(1.0));
    EXPECT_EQ(SelfUpdatePanel::bar(i.phase()), SelfUpdatePanel::Bar::determinate);
    EXPECT_EQ(SelfUpdatePanel::button(i.phase()), SelfUpdatePanel::Button::cancel);
}

TEST(SelfUpdate, CancelClosesThePanelBeforeTellingTheUpdater) {
    for (bool duringDownload : {false, true}) {
        Installer i;
        i.installer->start(manifest(std::nullopt));
        bool panelOpenWhenCancelled = true;
        auto cancel = [&] { panelOpenWhenCancelled = i.installer->isPanelOpen(); };
        if (duringDownload)
            i.driver->downloadBegan(cancel);
        else
            i.driver->userCheckBegan(cancel);
        i.installer->cancel();
        EXPECT_FALSE(panelOpenWhenCancelled);
        EXPECT_FALSE(i.installer->isPanelOpen());
        EXPECT_FALSE(i.installer->hasCancellation());
    }
}

TEST(SelfUpdate, PanelAndAlertTexts) {
    using namespace SelfUpdatePanel;
    EXPECT_EQ(statusText(SelfUpdatePhase::preparing()), "Getting ready…");
    EXPECT_EQ(statusText(SelfUpdatePhase::downloading(0.5)), "Downloading…");
    EXPECT_EQ(statusText(SelfUpdatePhase::installing()),
              "Installing. Kavrel Nembor opens again in a moment.");
    EXPECT_EQ(statusText(SelfUpdatePhase::waitingToQuit()),
              "Kavrel Nembor needs to quit to finish. Save what you are editing, then click Restart Nembor.");
    EXPECT_EQ(buttonTitle(SelfUpdatePhase::preparing()), "Cancel");
    EXPECT_EQ(buttonTitle(SelfUpdatePhase::installing()), "");
    EXPECT_EQ(buttonTitle(SelfUpdatePhase::waitingToQuit()), "Restart Nembor");
    EXPECT_EQ(SelfUpdate::fallbackAlertText("example.test").informative,
              "Download it from example.test instead, then put the new Kavrel Nembor from the archive in "
              "place of the "
              "old one. Your settings stay.");
}

TEST(SelfUpdate, ExtractionAndQuitting) {
    Installer i;
    i.installer->start(manifest(std::nullopt));
    i.driver->downloadBegan([] {});
    i.driver->extractionBegan();
    EXPECT_FALSE(i.installer->hasCancellation());
    EXPECT_EQ(SelfUpdatePanel::button(i.phase()), SelfUpdatePanel::Button::none);

    bool install = false;
    i.driver->readyToInstall([&](bool yes) { install = yes; });
    EXPECT_TRUE(install);
    int retries = 0;
    i.driver->installing(false, [&] { ++retries; });
    EXPECT_EQ(i.phase(), SelfUpdatePhase::waitingToQuit());
    EXPECT_EQ(SelfUpdatePanel::button(i.phase()), SelfUpdatePanel::Button::restart);
    EXPECT_EQ(SelfUpdatePanel::bar(i.phase()), SelfUpdatePanel::Bar::none);
    i.installer->restart();
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(i.installer->isPanelOpen());

    bool acknowledged = false;
    i.driver->installedAndRelaunched([&] { acknowledged = true; });
    EXPECT_TRUE(acknowledged);
    EXPECT_FALSE(i.installer->isPanelOpen());
    EXPECT_FALSE(i.installer->hasRetryQuitting());
}

TEST(SelfUpdate, AnswersTheUpdaterAtOnce) {
    Installer i;
    i.installer->start(manifest(std::nullopt));
    std::optional<std::pair<bool, bool>> permission;
    i.driver->automaticChecksPermission([&](bool checks, bool profile) { permission = {checks, profile}; });
    EXPECT_EQ(permission, std::make_pair(false, false));
    std::optional<UpdaterDriver::UpdateChoice> choice;
    i.driver->updateFound({"2.5", 121}, [&](UpdaterDriver::UpdateChoice c) { choice = c; });
    EXPECT_EQ(choice, UpdaterDriver::UpdateChoice::install);

    for (bool noUpdate : {true, false}) { // both end in the manual download
        i.driver->dismissInstallation();
        i.events.clear();
        i.installer->start(manifest(std::nullopt));
        bool acknowledged = false;
        if (noUpdate)
            i.driver->noUpdateFound("feed", [&] { acknowledged = true; });
        else
            i.driver->errorOccurred("signature", [&] { acknowledged = true; });
        EXPECT_TRUE(acknowledged);
        EXPECT_FALSE(i.installer->isPanelOpen());
        EXPECT_EQ(i.events, (QStringList{"show", "close", "fallback", "open https://x.test/download"}));
    }
}

TEST(SelfUpdate, NoSettingNorLaunchArgumentReplacesTheTrustedKey) {
    // Another signer's key, offered both as a stored setting and on the command line.
    QTemporaryDir dir;
    const test::TestSigningKey other(dir.path(), QStringLiteral("other"));
    const QString trusted = SelfUpdate::trustedPublicKey();
    ASSERT_NE(trusted, other.publicKeyBase64);
    SettingsStore store(
        dir.filePath(QStringLiteral("settings.conf")),
        {QStringLiteral("kavrel-nembor"), QStringLiteral("-updatePublicKey"), other.publicKeyBase64});
    store.setText(QStringLiteral("updatePublicKey"), other.publicKeyBase64);
    SettingsStore::setShared(&store);
    const QString afterwards = SelfUpdate::trustedPublicKey();
    SettingsStore::setShared(nullptr);
    EXPECT_EQ(afterwards, trusted);
}

} // namespace
