// The update progress panel over the real updater and a TLS server on 127.0.0.1, the application's
// answer when the installed version needs it to quit, and its relaunch.

#include "app/AppQuitting.h"
#include "app/SelfUpdateView.h"
#include "platform/core/SettingsStore.h"
#include "platform/instance/SingleInstance.h"
#include "services/ServiceTestSupport.h"
#include "services/Updater.h"
#include "services/Updates.h"
#include "settings-ui/UpdateAlerts.h"
#include "support/PrivateBus.h"
#include "support/WindowTesting.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Phase = RecordingPhase;

// The open update panel, if any.
QWidget* openPanel() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("selfUpdatePanel") && window->isVisible()) return window;
    return nullptr;
}

QString shownStatus() {
    QWidget* panel = openPanel();
    auto* view = panel ? panel->findChild<SelfUpdateView*>() : nullptr;
    return view ? view->statusLabel()->text() : QString();
}

// An installation of an old build, a signed archive of a newer one offered by a TLS server, and the
// application's installer over the real updater, its panel and its answers to quitting; the
// relaunch only records the program it was given.
class SelfUpdatePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("defaults.conf")));
        SettingsStore::setShared(store.get());
        const QUrl archiveUrl = server.baseUrl().resolved(QUrl("/files/nembor-2.5.tar.gz"));
        server.route("/updates/nembor-linux-archives.json",
                     {200, release.feed(archiveUrl, release.archive, key)});
        server.route("/files/nembor-2.5.tar.gz", {200, release.archive});

        installer =
            std::make_unique<SelfUpdate>([this](UpdaterDriver& driver) -> std::unique_ptr<SoftwareUpdater> {
                Updater::Config config;
                config.feedUrl = server.baseUrl().resolved(QUrl("/updates/nembor-linux-archives.json"));
                config.publicKey = key.publicKeyBase64;
                config.runningBuild = 120;
                config.location.root = release.root;
                config.transport = server.transport();
                config.prepareToQuit = [this] { return installer->quitting().prepareToQuit(); };
                config.relaunch = [this](const QString& program) {
                    return installer->quitting().relaunch(program);
                };
                return std::make_unique<Updater>(std::move(config), driver);
            });
        installer->setHost(selfUpdateHost(*installer, QStringLiteral("example.test")));
        QuitChecks checks;
        checks.capturePhase = [this] { return capture; };
        checks.exportRunning = [] { return false; };
        Relauncher relauncher;
        relauncher.start = [this](const QString& program) {
            started << QDir(release.root).relativeFilePath(program);
            return true;
        };
        relauncher.quit = [this] { ++quits; };
        installer->setQuitting(updateQuitting(std::move(checks), std::move(relauncher)));
        // Read once the panel has shown the new phase.
        QObject::connect(
            &installer->progress(), &SelfUpdateProgress::phaseChanged, &installer->progress(),
            [this] { noteStatus(); }, Qt::QueuedConnection);
    }
    void TearDown() override {
        installer->dismissInstallation(); // a panel left open by a failure goes with the installer
        installer.reset();
        SettingsStore::setShared(nullptr);
    }

    UpdateManifest manifest() const {
        UpdateManifest m;
        m.version = QStringLiteral("2.5");
        m.build = 121;
        m.download = QUrl(QStringLiteral("https://example.test/download"));
        return m;
    }
    int archiveRequests() const {
        return int(std::count_if(server.received().begin(), server.received().end(),
                                 [](const auto& r) { return r.path == "/files/nembor-2.5.tar.gz"; }));
    }
    void noteStatus() {
        if (statuses.isEmpty() || statuses.last() != shownStatus()) statuses << shownStatus();
    }
    bool installedUnchanged() const {
        return test::readTestFile(release.root + "/share/VERSION") == "old" &&
               !QFileInfo::exists(release.root + ".previous");
    }
    bool nothingStaged() const {
        return !QFileInfo::exists(QFileInfo(release.root).dir().filePath(".kavrel-nembor-update"));
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    test::TestCertificates certificates{dir.path()};
    test::TlsTestServer server{certificates};
    test::TestSigningKey key{dir.path(), "vendor"};
    test::TestRelease release{dir.path()};
    std::unique_ptr<SelfUpdate> installer;
    Phase capture = Phase::of(Phase::Kind::idle);
    QStringList started;
    int quits = 0;
    QStringList statuses;
};

TEST_F(SelfUpdatePanelTest, ASignedArchiveWalksThePanelToRestartWhileACaptureRunsThenRelaunches) {
    capture = Phase::of(Phase::Kind::recording);
    installer->start(manifest());
    noteStatus();
    // The button can show before the queued note of the last phase has run: both are waited for.
    const QString lastStatus = QStringLiteral(
        "Kavrel Nembor needs to quit to finish. Save what you are editing, then click Restart Nembor.");
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::findAnywhere(QStringLiteral("Restart Nembor")) && statuses.contains(lastStatus); },
        30000));
    QWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(statuses, (QStringList{"Getting ready…", "Downloading…",
                                     "Installing. Kavrel Nembor opens again in a moment.",
                                     "Kavrel Nembor needs to quit to finish. Save what you are editing, then "
                                     "click Restart Nembor."}));
    EXPECT_FALSE(panel->findChild<QProgressBar*>()->isVisible());
    EXPECT_TRUE(installedUnchanged()); // nothing swapped while the capture runs
    EXPECT_TRUE(started.isEmpty());

    // Restart while the capture still runs: asked again, refused again.
    QTest::keyClick(panel->findChild<SelfUpdateView*>(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_TRUE(openPanel());
    EXPECT_TRUE(installedUnchanged());

    capture = Phase::of(Phase::Kind::idle);
    QTest::keyClick(panel->findChild<SelfUpdateView*>(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([this] { return quits == 1; }));
    EXPECT_EQ(started, QStringList{"bin/kavrel-nembor"});
    EXPECT_EQ(test::readTestFile(release.root + "/share/VERSION"), "new");
    EXPECT_EQ(test::readTestFile(release.root + ".previous/share/VERSION"), "old");
    EXPECT_TRUE(test::waitUntil([] { return !openPanel(); }));
}

TEST_F(SelfUpdatePanelTest, ASecondCheckBringsThePanelForwardAndCancelLeavesTheInstallationUntouched) {
    server.route("/files/nembor-2.5.tar.gz", {200, {}, true}); // the download never ends
    server.route(Updates::primaryPath().toUtf8(),
                 {200, R"({"version":"2.5","build":121,"download":"https://example.test/download"})"});
    test::TestContext context(server.baseUrl(), server.transport());
    Updates updates(*store, context.context, {});
    Updates::Prompts prompts;
    prompts.updateAlert = [](const UpdateManifest&, std::function<void(Updates::AlertChoice)> done) {
        done(Updates::AlertChoice::update);
    };
    updates.setPrompts(prompts);
    updates.setInstaller([this](const UpdateManifest& m) { installer->start(m); });

    checkForUpdatesNow(updates);
    ASSERT_TRUE(test::waitUntil([this] { return archiveRequests() == 1; }, 30000));
    QWidget* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(shownStatus(), "Downloading…");
    auto* elsewhere = new QWidget;
    elsewhere->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(test::showAndWait(elsewhere));

    checkForUpdatesNow(updates); // "Check for Updates…" again while downloading
    ASSERT_TRUE(test::waitUntil([&] { return !updates.isChecking(); }, 30000));
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == panel; }));
    EXPECT_EQ(openPanel(), panel);
    QTest::qWait(100);
    EXPECT_EQ(archiveRequests(), 1);
    elsewhere->close();

    QTest::keyClick(panel->findChild<SelfUpdateView*>(), Qt::Key_Escape); // Cancel
    EXPECT_TRUE(test::waitUntil([] { return !openPanel(); }));
    EXPECT_FALSE(installer->isPanelOpen());
    EXPECT_TRUE(installedUnchanged());
    EXPECT_TRUE(nothingStaged());
    EXPECT_TRUE(started.isEmpty());
}

TEST(AppQuitting, QuitsForAnUpdateUnlessACaptureOrAnExportWouldBeLost) {
    using K = Phase::Kind;
    const struct {
        Phase capture;
        bool exporting;
        bool may;
    } cases[] = {
        {Phase::of(K::idle), false, true},       {Phase::of(K::countdown), false, true},
        {Phase::of(K::recording), false, false}, {Phase::paused(PauseReason::user), false, false},
        {Phase::of(K::saving), false, false},    {Phase::of(K::idle), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mayQuitForUpdate(c.capture, c.exporting), c.may)
            << int(c.capture.kind) << " exporting " << c.exporting;
}

// Quit ends the run at once unless an export runs; then it asks, and only stopping the export quits.
TEST(AppQuitting, QuitAsksFirstWhileAnExportRuns) {
    int quits = 0;
    bool exporting = false;
    const auto quitNow = [&](QWidget* window) {
        quitAskingFirst(
            window, [&] { return exporting; }, [&] { ++quits; });
        QApplication::processEvents();
    };
    QWidget window;
    window.resize(400, 300);
    ASSERT_TRUE(test::showAndWait(&window));
    quitNow(&window);
    EXPECT_EQ(quits, 1);

    exporting = true;
    const auto question = [&] { return window.findChild<QMessageBox*>(); };
    for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Stop Export and Quit")}) {
        quitNow(&window);
        EXPECT_EQ(quits, 1) << "quit without asking";
        ASSERT_TRUE(test::waitUntil([&] { return question() && question()->isVisible(); }));
        test::clickNamed(question(), answer);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(question(), nullptr);
    }
    EXPECT_EQ(quits, 2);
}

TEST(AppQuitting, TheRelaunchHandsTheSingleInstanceNameOverAndTakesItBackWhenTheStartFails) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    SingleInstance running(SingleInstance::defaultServiceName(), bus.address());
    ASSERT_TRUE(running.becomePrimary());
    int quits = 0;
    for (bool starts : {false, true}) {
        bool nameFree = false;
        Relauncher relauncher;
        relauncher.instance = &running;
        relauncher.start = [&](const QString&) {
            SingleInstance next(SingleInstance::defaultServiceName(), bus.address());
            nameFree = next.becomePrimary() && next.isPrimary();
            return starts;
        };
        relauncher.quit = [&] { ++quits; };
        EXPECT_EQ(relaunchInto(QStringLiteral("/opt/kavrel-nembor/bin/kavrel-nembor"), relauncher), starts);
        EXPECT_TRUE(nameFree) << "the new run could not have become the application";
        EXPECT_EQ(quits, starts ? 1 : 0);
        EXPECT_EQ(running.isPrimary(), !starts);
    }
}

TEST(SelfUpdateViewPictures, EveryPhaseInLightAndDark) {
    test::StillAnimations still;
    SelfUpdateProgress progress;
    int cancels = 0, restarts = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SelfUpdateView(
        progress, [&] { ++cancels; }, [&] { ++restarts; }, &window);
    layout->addWidget(view);
    ASSERT_TRUE(test::showAndWait(&window));
    const struct {
        const char* name;
        SelfUpdatePhase phase;
    } phases[] = {
        {"preparing", SelfUpdatePhase::preparing()},
        {"downloading", SelfUpdatePhase::downloading(0.4)},
        {"installing", SelfUpdatePhase::installing()},
        {"waiting-to-quit", SelfUpdatePhase::waitingToQuit()},
    };
    for (const auto& p : phases) {
        progress.setPhase(p.phase);
        test::expectWindowPictures(&window, QStringLiteral("self-update-") + p.name, QSize(380, 150));
    }
    EXPECT_EQ(cancels + restarts, 0);
}

} // namespace
} // namespace nembor
