#include "services/Updater.h"
#include "services/SelfUpdate.h"
#include "services/ServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;

namespace {

// An installation in a test prefix, a signed archive of a newer build, and a TLS server that
// offers both the feed and the archive.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QByteArray feed(const QByteArray& claimed, const TestSigningKey& signer,
                    std::optional<QByteArray> signedBytes = {}) {
        return release.feed(server.baseUrl().resolved(QUrl("/files/nembor-2.5.tar.gz")), claimed, signer,
                            std::move(signedBytes));
    }

    void serve(const QByteArray& feedJson, const QByteArray& served) {
        server.route("/updates/nembor-linux-archives.json", {200, feedJson});
        server.route("/files/nembor-2.5.tar.gz", {200, served});
    }

    // The installer over a real updater for the test prefix; returns when the run has ended.
    void runInstall(bool packageManaged = false, QString installationRoot = {}) {
        events.clear();
        phases.clear();
        SelfUpdate installer([&](UpdaterDriver& driver) -> std::unique_ptr<SoftwareUpdater> {
            Updater::Config config;
            config.feedUrl = server.baseUrl().resolved(QUrl("/updates/nembor-linux-archives.json"));
            config.publicKey = key.publicKeyBase64;
            config.runningBuild = 120;
            config.location.root = installationRoot.isEmpty() ? root : installationRoot;
            config.location.packageManaged = packageManaged;
            config.transport = server.transport();
            config.prepareToQuit = [this] {
                return quitAnswers.empty() ? true : (quitAnswers.erase(quitAnswers.begin()), false);
            };
            config.relaunch = [this](const QString& program) {
                events << "relaunch " + QDir(root).relativeFilePath(program);
                return true;
            };
            return std::make_unique<Updater>(std::move(config), driver);
        });
        QObject::connect(&installer.progress(), &SelfUpdateProgress::phaseChanged,
                         [&] { phases.push_back(installer.progress().phase()); });
        SelfUpdate::Host host;
        host.fallbackAlert = [this](std::function<void(bool)>) { events << "fallback"; };
        host.closePanel = [this] { events << "close"; };
        installer.setHost(host);
        UpdateManifest manifest;
        manifest.build = 121;
        manifest.download = QUrl("https://x.test/download");
        installer.start(manifest);
        const bool ended = waitFor([&] {
            if (installer.progress().phase() == SelfUpdatePhase::waitingToQuit() && !restarted) {
                restarted = true;
                installer.restart();
            }
            return events.contains("fallback") || events.contains("close");
        });
        ASSERT_TRUE(ended);
    }

    bool unpackedAnything() const {
        return std::any_of(phases.begin(), phases.end(), [](const SelfUpdatePhase& p) {
            return p.kind == SelfUpdatePhase::Kind::installing;
        });
    }

    QTemporaryDir dir;
    TestCertificates certificates{dir.path()};
    TlsTestServer server{certificates};
    TestSigningKey key{dir.path(), "vendor"};
    TestRelease release{dir.path()};
    const QString& root = release.root;
    const QByteArray& archive = release.archive;
    QStringList events;
    std::vector<SelfUpdatePhase> phases;
    std::vector<bool> quitAnswers;
    bool restarted = false;
};

TEST_F(UpdaterTest, SignedArchiveInstallsKeepsTheOldVersionAndRelaunches) {
    serve(feed(archive, key), archive);
    runInstall();
    EXPECT_EQ(events, (QStringList{"relaunch bin/kavrel-nembor", "close"}));
    EXPECT_EQ(readTestFile(root + "/share/VERSION"), "new");
    EXPECT_EQ(readTestFile(root + ".previous/share/VERSION"), "old");
    EXPECT_TRUE(QFileInfo(root + "/bin/kavrel-nembor").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("prefix/.kavrel-nembor-update")));
    ASSERT_GE(server.received().size(), 2u);
    EXPECT_EQ(server.received()[0].path, "/updates/nembor-linux-archives.json");
    EXPECT_EQ(server.received()[1].path, "/files/nembor-2.5.tar.gz");
    EXPECT_EQ(server.received()[1].headers.value("user-agent"), "Kavrel Nembor");
    EXPECT_NE(std::find(phases.begin(), phases.end(), SelfUpdatePhase::downloading(1.0)), phases.end());
    EXPECT_TRUE(unpackedAnything());
}

TEST_F(UpdaterTest, TamperedOrForeignArchivesAreRefusedEveryTimeAndNothingIsUnpacked) {
    QByteArray tampered = archive;
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
    const TestSigningKey stranger(dir.path(), "stranger");
    struct Case {
        const char* name;
        QByteArray feedJson;
        QByteArray served;
    };
    const Case cases[] = {
        {"one byte changed after signing", feed(archive, key), tampered},
        {"digest matches, signature does not", feed(tampered, key, archive), tampered},
        {"signed with another key", feed(archive, stranger), archive},
        {"longer than announced", feed(archive, key), archive + QByteArray(64, 'x')},
    };
    for (const Case& c : cases) {
        const QByteArray& feedJson = c.feedJson;
        for (int attempt = 0; attempt < 3; ++attempt) {
            serve(feedJson, c.served);
            runInstall();
            EXPECT_EQ(events, (QStringList{"close", "fallback"})) << c.name;
            EXPECT_FALSE(unpackedAnything()) << c.name;
            EXPECT_EQ(readTestFile(root + "/share/VERSION"), "old") << c.name;
            EXPECT_FALSE(QFileInfo::exists(root + ".previous")) << c.name;
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("prefix/.kavrel-nembor-update"))) << c.name;
        }
    }
}

TEST_F(UpdaterTest, PackageManagedOrSharedFolderTakesTheManualDownload) {
    serve(feed(archive, key), archive);
    runInstall(true);
    EXPECT_EQ(events, QStringList{"fallback"});
    // A program in the "bin" of a shared prefix: the prefix is never swapped.
    const QString shared = dir.filePath("home");
    writeTestFile(shared + "/bin/kavrel-nembor", "#!/bin/sh\n", true);
    runInstall(false, shared);
    EXPECT_EQ(events, QStringList{"fallback"});
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(readTestFile(root + "/share/VERSION"), "old");
}

TEST_F(UpdaterTest, WaitsUntilTheApplicationMayQuit) {
    serve(feed(archive, key), archive);
    quitAnswers = {false};
    runInstall();
    EXPECT_TRUE(restarted);
    EXPECT_NE(std::find(phases.begin(), phases.end(), SelfUpdatePhase::waitingToQuit()), phases.end());
    EXPECT_EQ(readTestFile(root + "/share/VERSION"), "new");
    EXPECT_TRUE(events.contains("relaunch bin/kavrel-nembor"));
}

} // namespace
