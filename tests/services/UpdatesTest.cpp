#include "services/Updates.h"
#include "services/ServiceTestSupport.h"
#include "services/WakeTimer.h"

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;

namespace {

const QByteArray kNormal =
    R"({"version":"2.5","build":121,"download":"https://x.test/d","notes":"https://x.test/n"})";
const QByteArray kCritical = R"({"version":"2.6","build":122,"download":"https://x.test/d","critical":true})";
const QByteArray kSame = R"({"version":"2.4.1","build":120,"download":"https://x.test/d"})";

// A checker over a fake transport, with alerts that close at once and record what they showed.
struct Checker {
    explicit Checker(const QStringList& arguments = {}, TempSettings* sharedSettings = nullptr)
        : settings(sharedSettings ? nullptr : std::make_unique<TempSettings>()),
          transport(std::make_shared<FakeTransport>()), test(QUrl("https://vendor.test"), transport),
          updates(*(sharedSettings ? sharedSettings : settings.get())->store, test.context, arguments) {
        Updates::Prompts prompts;
        prompts.updateAlert = [this](const UpdateManifest& m,
                                     std::function<void(Updates::AlertChoice)> close) {
            alerts.push_back(QStringLiteral("update ") + m.version);
            close(choice);
        };
        prompts.upToDateAlert = [this](std::function<void()> close) {
            alerts.push_back(QStringLiteral("upToDate"));
            close();
        };
        prompts.checkFailedAlert = [this](std::function<void()> close) {
            alerts.push_back(QStringLiteral("failed"));
            close();
        };
        updates.setPrompts(prompts);
        updates.setInstaller([this](const UpdateManifest& m) { installed.push_back(m.build); });
        updates.setOpenUrl([this](const QUrl& url) { opened.push_back(url); });
    }

    // Runs a check answered by the primary address.
    void checkAnswered(bool user, const QByteArray& manifest) {
        updates.check(user);
        transport->answer(200, manifest);
    }

    std::unique_ptr<TempSettings> settings;
    std::shared_ptr<FakeTransport> transport;
    TestContext test;
    Updates updates;
    Updates::AlertChoice choice = Updates::AlertChoice::later;
    QStringList alerts;
    std::vector<qint64> installed;
    std::vector<QUrl> opened;
};

TEST(Updates, RequestsTheManifestAndFallsBackOnce) {
    Checker c;
    int checkedSignals = 0;
    QObject::connect(&c.updates, &Updates::isCheckingChanged, [&] { ++checkedSignals; });
    c.updates.check(false);
    EXPECT_TRUE(c.updates.isChecking());
    ASSERT_EQ(c.transport->requests.size(), 1u);
    const HttpRequest& primary = c.transport->requests[0];
    EXPECT_EQ(primary.method, "GET");
    EXPECT_EQ(primary.url, QUrl("https://vendor.test/api/v1/updates/nembor-linux"));
    EXPECT_EQ(primary.headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{{"User-Agent", "Kavrel Nembor"}}));
    EXPECT_TRUE(primary.body.isEmpty());
    EXPECT_EQ(primary.timeoutSeconds, 20);
    EXPECT_TRUE(primary.ignoreLocalCache);

    c.transport->answer(404, kNormal); // a good body with the wrong status still fails
    ASSERT_EQ(c.transport->requests.size(), 2u);
    EXPECT_EQ(c.transport->requests[1].url, QUrl("https://vendor.test/updates/nembor-linux.json"));
    c.transport->answer(200, kNormal);
    EXPECT_FALSE(c.updates.isChecking());
    EXPECT_EQ(checkedSignals, 2);
    ASSERT_TRUE(c.updates.available());
    EXPECT_EQ(c.updates.available()->build, 121);
    EXPECT_EQ(c.updates.lastChecked(), c.test.now);
    EXPECT_EQ(c.alerts, QStringList{"update 2.5"});
}

TEST(Updates, FailedChecksChangeNothingAndOnlyTheUserHearsOfThem) {
    Checker c;
    c.checkAnswered(false, kNormal);
    const auto before = c.updates.loadAnnouncement();
    c.alerts.clear();
    for (bool user : {false, true}) {
        c.updates.check(user);
        c.transport->answer(200, R"({"version":"2.7","build":"130","download":"https://x.test/d"})");
        c.transport->fail(NetworkError::Kind::timeout);
        EXPECT_EQ(c.transport->unanswered(), 0u); // two attempts, no more
    }
    EXPECT_EQ(c.alerts, QStringList{"failed"});
    EXPECT_EQ(c.updates.available()->build, 121);
    EXPECT_EQ(c.updates.loadAnnouncement(), before);
}

TEST(Updates, NormalReleaseIsAnnouncedOncePerBuildAcrossLaunches) {
    TempSettings settings;
    {
        Checker first({}, &settings);
        first.checkAnswered(false, kNormal);
        EXPECT_EQ(first.alerts, QStringList{"update 2.5"});
        EXPECT_EQ(first.updates.loadAnnouncement().announcedBuild, 121);
    }
    Checker next({}, &settings);
    next.checkAnswered(false, kNormal);
    EXPECT_TRUE(next.alerts.isEmpty());
    EXPECT_TRUE(next.updates.available());
    next.checkAnswered(true, kNormal); // asked for: shown again
    EXPECT_EQ(next.alerts, QStringList{"update 2.5"});
}

TEST(Updates, UpToDateClearsAvailableAndTellsOnlyTheUser) {
    Checker c;
    c.checkAnswered(false, kNormal);
    c.alerts.clear();
    c.checkAnswered(false, kSame);
    EXPECT_FALSE(c.updates.available());
    EXPECT_TRUE(c.alerts.isEmpty());
    c.checkAnswered(true, R"({"version":"3","build":125,"download":"https://x.test/d","minimum_os":"16"})");
    EXPECT_FALSE(c.updates.available()); // newer, but not for this system
    EXPECT_EQ(c.alerts, QStringList{"upToDate"});
}

TEST(Updates, CriticalReleaseRepeatsAfterFourHoursAndAfterEachLaunch) {
    TempSettings settings;
    {
        Checker c({}, &settings);
        c.checkAnswered(false, kCritical);
        EXPECT_EQ(c.alerts.size(), 1);
        const auto announcement = c.updates.loadAnnouncement();
        ASSERT_TRUE(announcement.criticalAlert);
        EXPECT_EQ(announcement.criticalAlert->build, 122);
        EXPECT_EQ(announcement.criticalAlert->date, c.test.now);

        c.test.now = c.test.now.addSecs(2 * 3600); // not due, shown two hours ago
        c.updates.checkIfDue();
        EXPECT_EQ(c.alerts.size(), 1);
        EXPECT_EQ(c.transport->requests.size(), 1u);
        c.test.now = c.test.now.addSecs(2 * 3600); // four hours: shown again, without a request
        c.updates.checkIfDue();
        EXPECT_EQ(c.alerts.size(), 2);
        EXPECT_EQ(c.transport->requests.size(), 1u);
        EXPECT_EQ(c.updates.loadAnnouncement().criticalAlert->date, c.test.now);

        c.test.now = c.test.now.addSecs(60); // a check within four hours of the alert: skipped
        c.checkAnswered(false, kCritical);
        EXPECT_EQ(c.alerts.size(), 2);
    }
    Checker relaunched({}, &settings); // the first check after a launch always shows it
    relaunched.test.now = relaunched.test.now.addSecs(4 * 3600 + 60);
    relaunched.checkAnswered(false, kCritical);
    EXPECT_EQ(relaunched.alerts.size(), 1);
}

TEST(Updates, DueRuleAndSwitch) {
    Checker c;
    c.updates.setCheckForUpdates(false);
    c.updates.checkIfDue();
    EXPECT_TRUE(c.transport->requests.empty());
    c.updates.setCheckForUpdates(true);
    c.updates.checkIfDue(); // never checked: due
    c.transport->answer(200, kSame);
    c.test.now = c.test.now.addSecs(86'339);
    c.updates.checkIfDue();
    EXPECT_EQ(c.transport->requests.size(), 1u);
    c.test.now = c.test.now.addSecs(1);
    c.updates.checkIfDue();
    EXPECT_EQ(c.transport->requests.size(), 2u);
}

TEST(Updates, SecondCheckWhileOneRunsIsDropped) {
    Checker c;
    int finished = 0;
    c.updates.check(true, [&] { ++finished; });
    c.updates.check(true, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(c.transport->requests.size(), 1u);
    c.transport->answer(200, kSame);
    EXPECT_EQ(finished, 2);
}

TEST(Updates, InstallNowInstallsWithoutAlertWhateverFollowsTheArgument) {
    Checker c({"-KavrelNemborInstallUpdateNow", "NO"});
    EXPECT_TRUE(c.updates.installNowArgument());
    c.checkAnswered(false, kSame);
    EXPECT_TRUE(c.installed.empty());
    c.checkAnswered(false, kNormal);
    EXPECT_EQ(c.installed, std::vector<qint64>{121});
    EXPECT_TRUE(c.alerts.isEmpty());
    EXPECT_EQ(c.updates.loadAnnouncement().announcedBuild, 0);
    EXPECT_FALSE(Checker({"-KavrelNemborInstallUpdateNowX"}).updates.installNowArgument());
}

TEST(Updates, AlertButtonsInstallOrOpenOnlySecureNotes) {
    Checker c;
    c.choice = Updates::AlertChoice::update;
    c.checkAnswered(true, kNormal);
    EXPECT_EQ(c.installed, std::vector<qint64>{121});

    c.choice = Updates::AlertChoice::whatsNew;
    c.checkAnswered(true, kNormal);
    c.checkAnswered(
        true, R"({"version":"2.5","build":121,"download":"https://x.test/d","notes":"http://x.test/n"})");
    c.checkAnswered(true, R"({"version":"2.5","build":121,"download":"https://x.test/d"})");
    EXPECT_EQ(c.opened, std::vector<QUrl>{QUrl("https://x.test/n")});
}

TEST(Updates, AnnouncementRoundTripAndFrameworkSettings) {
    TempSettings settings;
    SettingsStore& store = *settings.store;
    store.setBool("updater.automaticChecks", false);
    store.setText("updater.lastCheckTime", "yesterday");
    Updates::resetFrameworkDefaults(store);
    EXPECT_EQ(store.boolValue("checkForUpdates"), false);
    EXPECT_FALSE(store.contains("updater.automaticChecks"));
    EXPECT_FALSE(store.contains("updater.lastCheckTime"));
    store.setBool("updater.automaticChecks", true); // carried over once only
    Updates::resetFrameworkDefaults(store);
    EXPECT_EQ(store.boolValue("checkForUpdates"), false);

    auto transport = std::make_shared<FakeTransport>();
    TestContext test(QUrl("https://vendor.test"), transport);
    Updates updates(store, test.context, {});
    EXPECT_FALSE(updates.checkForUpdates());
    UpdateAnnouncement announcement{122, UpdateAnnouncement::CriticalAlert{122, test.now}};
    updates.saveAnnouncement(announcement);
    EXPECT_EQ(updates.loadAnnouncement(), announcement);
    announcement.criticalAlert.reset();
    updates.saveAnnouncement(announcement);
    EXPECT_EQ(updates.loadAnnouncement(), announcement);
    EXPECT_FALSE(store.contains("criticalUpdateAlertBuild"));
    EXPECT_FALSE(store.contains("criticalUpdateAlertDate"));
}

TEST(Updates, LoopWakesAfterAMinuteThenHourlyAndChecksWhenDue) {
    for (bool installNow : {false, true}) {
        Checker c(installNow ? QStringList{"-KavrelNemborInstallUpdateNow"} : QStringList{});
        c.updates.start();
        WakeTimer& loop = c.updates.loopTimer();
        EXPECT_EQ(loop.remaining(), installNow ? 5 : 60);
        c.test.advance(loop.remaining());
        loop.poll();
        ASSERT_EQ(c.transport->requests.size(), 1u); // never checked: due at the first wake
        EXPECT_FALSE(loop.isActive());               // the next wait starts when the check ends
        c.transport->answer(200, kSame);
        EXPECT_EQ(loop.remaining(), 3600);
        for (int hour = 1; hour < 24; ++hour) {
            c.test.advance(3600);
            loop.poll();
        }
        EXPECT_EQ(c.transport->requests.size(), 1u); // 23 hours: not due
        c.test.advance(3600);
        loop.poll();
        EXPECT_EQ(c.transport->requests.size(), 2u);
    }
}

TEST(Updates, OverTlsASilentPrimaryFallsBackAndABadAnswerFails) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    TempSettings settings;
    TestContext test(server.baseUrl(), server.transport());
    test.context.requestTimeoutSeconds = 0.5;
    Updates updates(*settings.store, test.context, {});

    server.route("/api/v1/updates/nembor-linux", {TlsTestServer::Route{0, {}, true, -1}});
    server.route("/updates/nembor-linux.json", {200, kNormal});
    bool done = false;
    updates.check(false, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(updates.available());
    EXPECT_EQ(updates.available()->version, "2.5");
    ASSERT_EQ(server.received().size(), 2u);
    for (const auto& request : server.received()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.headers.value("user-agent"), "Kavrel Nembor");
        EXPECT_TRUE(request.body.isEmpty());
        EXPECT_FALSE(request.headers.contains("content-type"));
    }
    EXPECT_EQ(server.received()[0].path, "/api/v1/updates/nembor-linux");
    EXPECT_EQ(server.received()[1].path, "/updates/nembor-linux.json");

    server.route("/api/v1/updates/nembor-linux", {500, kSame});
    server.route("/updates/nembor-linux.json", {200, "{\"version\":\"2.6\"}"});
    const auto lastChecked = updates.lastChecked();
    done = false;
    updates.check(false, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(updates.available()->version, "2.5");
    EXPECT_EQ(updates.lastChecked(), lastChecked);
}

TEST(WakeTimer, CountsTheTimeTheComputerSlept) {
    double clock = 1000;
    WakeTimer timer(nullptr, [&] { return clock; });
    int fired = 0;
    timer.start(3600, [&] { ++fired; });
    clock += 3599;
    timer.poll();
    EXPECT_EQ(fired, 0);
    clock += 7200; // slept through the deadline: the next reading fires
    timer.poll();
    EXPECT_EQ(fired, 1);
    timer.poll();
    EXPECT_EQ(fired, 1);
}

} // namespace
