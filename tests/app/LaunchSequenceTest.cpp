#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Launch services that write every call into a log; the two waits finish only when the test says.
struct FakeLaunch {
    QStringList log;
    bool welcomeSeen = false;
    std::optional<QString> openProject;
    std::optional<QString> newest;
    RecordingPhase phase = RecordingPhase::of(RecordingPhase::Kind::idle);
    std::function<void()> finishMigration;
    std::function<void()> finishRecovery;
    std::function<void()> finishStop;
    std::expected<QString, QString> sample = QStringLiteral("/projects/Sample.kavrelnembor");
    bool sampleAtOnce = true;
    std::function<void(double)> sampleProgress;
    std::function<void()> finishSample;

    LaunchServices services() {
        LaunchServices s;
        s.applyAppearance = [this] { log << QStringLiteral("appearance"); };
        s.welcomeGuideSeen = [this] {
            log << QStringLiteral("read welcomeGuideSeen");
            return welcomeSeen;
        };
        s.markWelcomeGuideSeen = [this] {
            welcomeSeen = true;
            log << QStringLiteral("welcomeGuideSeen = true");
        };
        s.migrateDefaults = [this](bool returning) {
            log << QStringLiteral("migrateDefaults(%1)")
                       .arg(returning ? QStringLiteral("returning") : QStringLiteral("new"));
        };
        s.showWelcomeWindow = [this] { log << QStringLiteral("welcome window"); };
        s.startInstallCount = [this] { log << QStringLiteral("install count"); };
        s.startUpdates = [this] { log << QStringLiteral("updates"); };
        s.startSettingsSync = [this] { log << QStringLiteral("settings sync"); };
        s.projectsFolder = [this] {
            log << QStringLiteral("projects folder");
            return QStringLiteral("/projects");
        };
        s.migrateOlderProjects = [this](const QString& folder, std::function<void()> done) {
            log << QStringLiteral("migrate older projects into ") + folder;
            finishMigration = std::move(done);
        };
        s.reloadLibrary = [this] { log << QStringLiteral("reload library"); };
        s.checkRecovery = [this](std::function<void()> done) {
            log << QStringLiteral("recovery offered");
            finishRecovery = std::move(done);
        };
        s.launchProject = [this] { return openProject; };
        s.newestPackage = [this](const QString& folder) {
            log << QStringLiteral("scan ") + folder;
            return newest;
        };
        s.openProject = [this](const QString& package) {
            log << QStringLiteral("project window ") + package;
        };
        s.openGuide = [this](const QString& package) { log << QStringLiteral("guide window ") + package; };
        s.recordingPhase = [this] { return phase; };
        s.stopRecording = [this](std::function<void()> done) {
            log << QStringLiteral("stop recording");
            finishStop = std::move(done);
        };
        s.createSample = [this](std::function<void(double)> progress,
                                std::function<void(std::expected<QString, QString>)> done) {
            log << QStringLiteral("create sample");
            sampleProgress = std::move(progress);
            finishSample = [this, done] { done(sample); };
            if (sampleAtOnce) finishSample();
        };
        s.showSampleProgress = [this](std::optional<double> part) {
            log << (part ? QStringLiteral("progress %1").arg(*part) : QStringLiteral("progress gone"));
        };
        s.showError = [this](const QString& message) { log << QStringLiteral("alert ") + message; };
        return s;
    }
};

TEST(LaunchSequence, RunsItsStepsInOrderAndTheLaunchTaskWaitsForMigrationAndRecovery) {
    for (const bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "returning user" : "first launch");
        FakeLaunch fake;
        fake.welcomeSeen = seen;
        fake.openProject = QStringLiteral("/work/Demo.kavrelnembor");
        AppDelegate delegate(fake.services());
        delegate.finishLaunching();
        QStringList expected = {QStringLiteral("appearance"), QStringLiteral("read welcomeGuideSeen"),
                                seen ? QStringLiteral("migrateDefaults(returning)")
                                     : QStringLiteral("migrateDefaults(new)"),
                                QStringLiteral("read welcomeGuideSeen")};
        if (!seen) expected << QStringLiteral("welcomeGuideSeen = true") << QStringLiteral("welcome window");
        expected << QStringLiteral("install count") << QStringLiteral("updates")
                 << QStringLiteral("settings sync");
        // The launch task has not started: it waits for the event loop.
        EXPECT_EQ(fake.log, expected);

        QCoreApplication::processEvents();
        expected << QStringLiteral("projects folder")
                 << QStringLiteral("migrate older projects into /projects");
        EXPECT_EQ(fake.log, expected);
        ASSERT_TRUE(fake.finishMigration);
        fake.finishMigration();
        expected << QStringLiteral("reload library") << QStringLiteral("recovery offered");
        EXPECT_EQ(fake.log, expected);
        EXPECT_FALSE(delegate.launchTaskFinished());
        ASSERT_TRUE(fake.finishRecovery);
        fake.finishRecovery();
        expected << QStringLiteral("project window /work/Demo.kavrelnembor");
        EXPECT_EQ(fake.log, expected);
        EXPECT_TRUE(delegate.launchTaskFinished());
        EXPECT_TRUE(fake.welcomeSeen);
    }
}

TEST(LaunchSequence, TheLaunchProjectIsRoutedByItsExtensionWithNothingRefused) {
    struct Case {
        std::optional<QString> value;
        std::optional<QString> newest;
        QStringList opened;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("/projects/N.kavrelnembor"), {}},
        {QStringLiteral("latest"), std::nullopt, {QStringLiteral("scan /projects")}},
        {QStringLiteral("latest"),
         QStringLiteral("/projects/Steps.kavrelguide"),
         {QStringLiteral("scan /projects"), QStringLiteral("guide window /projects/Steps.kavrelguide")}},
        {QStringLiteral("latest"),
         QStringLiteral("/projects/N.kavrelnembor"),
         {QStringLiteral("scan /projects"), QStringLiteral("project window /projects/N.kavrelnembor")}},
        // Only "latest" itself names the newest package; other letter cases are a relative path.
        {QStringLiteral("Latest"),
         QStringLiteral("/projects/N.kavrelnembor"),
         {QStringLiteral("project window Latest")}},
        {QStringLiteral("~/x.kavrelguide"), std::nullopt, {QStringLiteral("guide window ~/x.kavrelguide")}},
        {QStringLiteral("/a/movie.mp4"), std::nullopt, {QStringLiteral("project window /a/movie.mp4")}},
        {QStringLiteral("/a/S.KAVRELGUIDE"),
         std::nullopt,
         {QStringLiteral("project window /a/S.KAVRELGUIDE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(absent)")).toStdString());
        FakeLaunch fake;
        fake.openProject = c.value;
        fake.newest = c.newest;
        AppDelegate delegate(fake.services());
        delegate.openLaunchProject();
        fake.log.removeAll(QStringLiteral("projects folder"));
        EXPECT_EQ(fake.log, c.opened);
    }
}

TEST(LaunchSequence, HandedOverDocumentsOpenOnlyWithAnExactPackageExtension) {
    QTemporaryDir folder;
    const QDir a(folder.path());
    for (const char* name : {"One.kavrelnembor", "notes.txt", "Two.KavrelGuide", "Three.kavrelguide", "Four"})
        ASSERT_TRUE(a.mkdir(QString::fromUtf8(name)));
    FakeLaunch fake;
    AppDelegate delegate(fake.services());
    delegate.openDocuments(
        {a.filePath(QStringLiteral("One.kavrelnembor")), a.filePath(QStringLiteral("notes.txt")),
         a.filePath(QStringLiteral("Two.KavrelGuide")), a.filePath(QStringLiteral("Three.kavrelguide")),
         a.filePath(QStringLiteral("Four"))});
    EXPECT_EQ(
        fake.log,
        (QStringList{QStringLiteral("project window ") + a.filePath(QStringLiteral("One.kavrelnembor")),
                     QStringLiteral("guide window ") + a.filePath(QStringLiteral("Three.kavrelguide"))}));
}

TEST(LaunchSequence, HandedOverPackagesThatCannotBeOpenedShareOneAlertAndNoneGetsAWindow) {
    QTemporaryDir folder;
    const QDir a(folder.path());
    ASSERT_TRUE(a.mkdir(QStringLiteral("One.kavrelnembor")));
    QFile file(a.filePath(QStringLiteral("Plain.kavrelguide"))); // a file, not a package
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FakeLaunch fake;
    AppDelegate delegate(fake.services());
    delegate.openDocuments({a.filePath(QStringLiteral("Gone.kavrelnembor")),
                            a.filePath(QStringLiteral("One.kavrelnembor")), file.fileName(),
                            a.filePath(QStringLiteral("One.kavrelnembor/"))});
    ASSERT_EQ(fake.log.size(), 2);
    EXPECT_EQ(fake.log[0],
              QStringLiteral("project window ") + a.filePath(QStringLiteral("One.kavrelnembor")));
    EXPECT_TRUE(fake.log[1].startsWith(QStringLiteral("alert These 2 documents cannot be opened")))
        << fake.log[1].toStdString();
    EXPECT_TRUE(fake.log[1].contains(a.filePath(QStringLiteral("Gone.kavrelnembor"))));
    EXPECT_TRUE(fake.log[1].contains(file.fileName()));
}

TEST(LaunchSequence, AtMostTwentyHandedOverDocumentsOpenInAnyTenSecondsWhateverRequestsBringThem) {
    QTemporaryDir folder;
    const QDir a(folder.path());
    QStringList packages;
    for (int i = 0; i < 60; ++i) {
        packages << a.filePath(QStringLiteral("P%1.kavrelnembor").arg(i));
        ASSERT_TRUE(a.mkdir(packages.back()));
    }
    FakeLaunch fake;
    std::chrono::steady_clock::time_point now;
    LaunchServices services = fake.services();
    services.now = [&] { return now; };
    AppDelegate delegate(services);
    struct Request {
        int milliseconds; // since the first
        int packages;
        int opened;
    };
    // 15 at 0 s and 5 at 5 s fill the bound; those of 0 s leave it at 10 s, those of 5 s at 15 s.
    const Request requests[] = {{0, 15, 15}, {5'000, 10, 5}, {9'999, 1, 0}, {10'000, 20, 15}, {15'000, 6, 5}};
    qsizetype next = 0;
    for (const Request& request : requests) {
        SCOPED_TRACE(request.milliseconds);
        now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(request.milliseconds));
        fake.log.clear();
        delegate.openDocuments(packages.mid(next, request.packages));
        next += request.packages;
        EXPECT_EQ(fake.log.filter(QStringLiteral("project window ")).size(), request.opened);
        const QStringList alerts = fake.log.filter(QStringLiteral("alert "));
        if (request.opened == request.packages) {
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts.front().contains(QStringLiteral("not opened")))
                << alerts.front().toStdString();
            EXPECT_TRUE(alerts.front().contains(packages[next - 1])) << alerts.front().toStdString();
        }
    }
}

TEST(LaunchSequence, ReopenStopsARunningOrPausedCaptureAndOtherwiseLetsTheHomeWindowComeBack) {
    using Kind = RecordingPhase::Kind;
    struct Case {
        RecordingPhase phase;
        bool standard;
    };
    const Case cases[] = {
        {RecordingPhase::of(Kind::idle), true},
        {RecordingPhase::of(Kind::countdown), true},
        {RecordingPhase::of(Kind::saving), true},
        {RecordingPhase::of(Kind::recording), false},
        {RecordingPhase::paused(PauseReason::user), false},
        {RecordingPhase::paused(PauseReason::sleep), false},
        {RecordingPhase::paused(PauseReason::displaySleep), false},
        {RecordingPhase::paused(PauseReason::userSwitched), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase.kind));
        FakeLaunch fake;
        fake.phase = c.phase;
        AppDelegate delegate(fake.services());
        EXPECT_EQ(delegate.handleReopen(), c.standard);
        EXPECT_EQ(fake.log, c.standard ? QStringList{} : QStringList{QStringLiteral("stop recording")});
    }
}

TEST(LaunchSequence, TheSampleProjectOpensAfterAReloadOrItsFailureIsShown) {
    FakeLaunch made;
    AppDelegate(made.services()).openSampleProject();
    EXPECT_EQ(made.log,
              (QStringList{u"progress 0"_qs, u"create sample"_qs, u"progress gone"_qs, u"reload library"_qs,
                           u"project window /projects/Sample.kavrelnembor"_qs}));

    FakeLaunch failed;
    failed.sample = std::unexpected(QStringLiteral("The disk is full."));
    AppDelegate(failed.services()).openSampleProject();
    EXPECT_EQ(failed.log, (QStringList{u"progress 0"_qs, u"create sample"_qs, u"progress gone"_qs,
                                       u"alert The disk is full."_qs}));
}

TEST(LaunchSequence, ASecondSampleWhileOneIsMadeOnlyShowsItsProgress) {
    FakeLaunch fake;
    fake.sampleAtOnce = false;
    AppDelegate delegate(fake.services());
    delegate.openSampleProject();
    fake.sampleProgress(0.4);
    delegate.openSampleProject();
    fake.sampleProgress(0.3); // progress never goes back
    EXPECT_TRUE(delegate.makingSample());
    fake.finishSample();
    EXPECT_FALSE(delegate.makingSample());
    EXPECT_EQ(fake.log,
              (QStringList{u"progress 0"_qs, u"create sample"_qs, u"progress 0.4"_qs, u"progress 0.4"_qs,
                           u"progress 0.4"_qs, u"progress gone"_qs, u"reload library"_qs,
                           u"project window /projects/Sample.kavrelnembor"_qs}));
    // Once made, another click makes another sample.
    delegate.openSampleProject();
    EXPECT_EQ(fake.log.count(u"create sample"_qs), 2);
}

} // namespace
} // namespace nembor
