#include "services/InstallCount.h"
#include "services/ServiceTestSupport.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;

namespace {

const QString kMachine = QStringLiteral("4c4c4544004b4e10804ab3c04f4e3232");

struct Counter {
    explicit Counter(std::optional<QString> machine = kMachine, bool available = true)
        : transport(std::make_shared<FakeTransport>()), test(QUrl("https://vendor.test"), transport),
          count(
              *settings.store, test.context, InstallCount::defaultTransport(transport),
              [machine] { return machine; }, available) {}
    TempSettings settings;
    std::shared_ptr<FakeTransport> transport;
    TestContext test;
    InstallCount count;
};

TEST(InstallCount, HashedIdentifierHasTheFormOfARandomUuid) {
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 64; ++i) {
        const QString id = InstallCount::hashedInstallationID("nembor", QString::number(i * 7919));
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64);
    EXPECT_EQ(InstallCount::hashedInstallationID("nembor", kMachine),
              InstallCount::hashedInstallationID("nembor", kMachine));
    EXPECT_NE(InstallCount::hashedInstallationID("nembor", kMachine),
              InstallCount::hashedInstallationID("other", kMachine));
    EXPECT_FALSE(InstallCount::hashedInstallationID("nembor", kMachine).contains(kMachine.left(8)));

    Counter c;
    EXPECT_EQ(c.count.installationID(), InstallCount::hashedInstallationID("nembor", kMachine));
    EXPECT_FALSE(c.settings.store->contains("installationNumber"));
}

TEST(InstallCount, StoredNumberWithoutMachineIdentifier) {
    Counter c(std::nullopt);
    const QString made = c.count.installationID();
    EXPECT_TRUE(InstallCount::isValidInstallationNumber(made));
    EXPECT_EQ(c.settings.store->textValue("installationNumber"), made);
    EXPECT_EQ(c.count.installationID(), made);
    for (const QString& bad : {made.toUpper(), made.left(35)}) {
        c.settings.store->setText("installationNumber", bad);
        const QString replaced = c.count.installationID();
        EXPECT_NE(replaced, bad);
        EXPECT_TRUE(InstallCount::isValidInstallationNumber(replaced));
        EXPECT_EQ(c.settings.store->textValue("installationNumber"), replaced);
    }
}

TEST(InstallCount, MachineIdentifierFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  4C4C4544004B4E10804AB3C04F4E3232\n");
    file.close();
    EXPECT_EQ(InstallCount::hardwareUUID(path), kMachine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(" \n");
    file.close();
    EXPECT_EQ(InstallCount::hardwareUUID(path), std::nullopt);
    EXPECT_EQ(InstallCount::hardwareUUID(dir.filePath("missing")), std::nullopt);
}

TEST(InstallCount, DayKeyIsTheUtcDay) {
    const QDateTime local(QDate(2025, 3, 10), QTime(1, 0), QTimeZone(7200));
    EXPECT_EQ(InstallCount::dayKey(local), "2025-03-09");
    EXPECT_EQ(InstallCount::dayKey(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59), Qt::UTC)), "0987-12-31");
}

TEST(InstallCount, RequestBodyIsExact) {
    EXPECT_EQ(InstallCount::requestBody("abc", "2.4.1", {15, 0, 0}),
              R"({"install":"abc","os":"15.0","platform":"linux","product":"nembor","version":"2.4.1"})");
    EXPECT_EQ(InstallCount::requestBody("abc", "", {14, 6, 1}),
              R"({"install":"abc","os":"14.6.1","platform":"linux","product":"nembor","version":""})");
}

TEST(InstallCount, CountsOncePerDayOnlyWhenSwitchedOnAndAvailable) {
    Counter c;
    c.count.countIfNeeded(c.test.now);
    ASSERT_EQ(c.transport->requests.size(), 1u);
    const HttpRequest& request = c.transport->requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, QUrl("https://vendor.test/api/v1/installs"));
    EXPECT_EQ(request.headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.timeoutSeconds, 20);
    EXPECT_TRUE(request.ephemeral);
    EXPECT_EQ(request.body, InstallCount::requestBody(c.count.installationID(), "2.4.1", {15, 0, 0}));
    c.transport->fail(NetworkError::Kind::timeout); // not sent: tried again at the next wake
    EXPECT_FALSE(c.settings.store->contains("installationCountedDay"));
    c.count.countIfNeeded(c.test.now);
    c.transport->answer(500);
    EXPECT_EQ(c.settings.store->textValue("installationCountedDay"), "2025-03-09");
    c.count.countIfNeeded(c.test.now.addSecs(3600)); // same UTC day
    EXPECT_EQ(c.transport->requests.size(), 2u);

    c.count.setCountInstallation(false);
    c.count.countIfNeeded(c.test.now.addDays(1));
    EXPECT_EQ(c.transport->requests.size(), 2u);
    c.count.setCountInstallation(true);
    c.count.countIfNeeded(c.test.now.addDays(1));
    EXPECT_EQ(c.transport->requests.size(), 3u);

    Counter unavailable(kMachine, false);
    unavailable.count.countIfNeeded(unavailable.test.now);
    unavailable.count.start();
    EXPECT_TRUE(unavailable.transport->requests.empty());
}

TEST(InstallCount, LoopCountsAMinuteAfterStartThenAtHourlyWakes) {
    Counter c;
    c.count.start();
    WakeTimer& loop = c.count.loopTimer();
    EXPECT_EQ(loop.remaining(), 60);
    c.test.advance(60);
    loop.poll();
    ASSERT_EQ(c.transport->requests.size(), 1u);
    c.transport->answer(201);
    EXPECT_EQ(loop.remaining(), 3600);
    for (int wake = 0; wake < 11; ++wake) { // 13:01 to 23:01 UTC: the day is counted
        c.test.advance(3600);
        loop.poll();
    }
    EXPECT_EQ(c.transport->requests.size(), 1u);
    c.test.advance(3600); // 00:01 UTC
    loop.poll();
    EXPECT_EQ(c.transport->requests.size(), 2u); // the wake after midnight counted the new day
}

TEST(InstallCount, AutomationWordsSwitchTheCountOff) {
    EXPECT_TRUE(InstallCount::availability({"kavrel-nembor"}, false));
    EXPECT_FALSE(InstallCount::availability({"kavrel-nembor"}, true)); // under a test program
    EXPECT_FALSE(InstallCount::availability({"kavrel-nembor", "-showcase"}, false));
    EXPECT_FALSE(InstallCount::availability({"kavrel-nembor", "-openProject", "latest"}, false));
    EXPECT_TRUE(InstallCount::availability({"kavrel-nembor", "-Showcase"}, false));
    EXPECT_TRUE(InstallCount::availability({"kavrel-nembor", "showcase"}, false));
    EXPECT_TRUE(InstallCount::availability({"kavrel-nembor", "--showcase"}, false));
    EXPECT_EQ(InstallCount::automationWords().size(), 13);
}

TEST(InstallCount, OverTlsAnyAnswerCountsAndSilenceDoesNot) {
    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    TlsTestServer server(certificates);
    TempSettings settings;
    TestContext test(server.baseUrl(), server.transport());
    test.context.requestTimeoutSeconds = 0.5; // keeps the silent server's case short
    InstallCount count(
        *settings.store, test.context, InstallCount::defaultTransport(test.context.transport),
        [] { return std::optional<QString>(kMachine); }, true);

    server.route("/api/v1/installs", {TlsTestServer::Route{0, {}, true, -1}});
    bool done = false;
    count.countIfNeeded(test.now, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(settings.store->contains("installationCountedDay"));

    server.route("/api/v1/installs", {500, "oops"});
    done = false;
    count.countIfNeeded(test.now, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(settings.store->textValue("installationCountedDay"), "2025-03-09");

    ASSERT_EQ(server.received().size(), 2u);
    const auto& request = server.received()[1];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/installs");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.body, InstallCount::requestBody(InstallCount::hashedInstallationID("nembor", kMachine),
                                                      "2.4.1", {15, 0, 0}));
}

} // namespace
