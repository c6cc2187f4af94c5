#include "app/AppShell.h"
#include "platform/core/SettingsStore.h"
#include "platform/instance/SingleInstance.h"
#include "support/WindowTesting.h"
#include "window-kit/ActionRegistry.h"

#include "support/PrivateBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QProcess>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// The program as a later launch would start it: on the private bus, drawing nowhere.
struct Launch {
    int exitCode = -1;
    QString errors;
};
Launch launchProgram(const QStringList& arguments, const QString& folder,
                     const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.start(QStringLiteral(NEMBOR_APP_PROGRAM), arguments);
    // The running side answers on this thread's event loop, so wait while serving it.
    const bool ended = program.waitForStarted(10000) &&
                       test::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(2000);
        return {};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardError())};
}

QProcessEnvironment laterLaunchEnvironment(const QString& bus) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NEMBOR_TEST_HOST"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

TEST(SingleInstance, ALaterLaunchHandsItsPackagesOrAReopenToTheRunningOneAndEnds) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("defaults.conf")));
    SettingsStore::setShared(&store);

    SingleInstance running(SingleInstance::defaultServiceName(), bus.address());
    ASSERT_TRUE(running.becomePrimary());
    EXPECT_TRUE(running.isPrimary());
    SingleInstance other(SingleInstance::defaultServiceName(), bus.address());
    EXPECT_FALSE(other.becomePrimary());

    ActionRegistry registry;
    RecordingPhase phase = RecordingPhase::of(RecordingPhase::Kind::idle);
    int stops = 0;
    LaunchServices services;
    services.recordingPhase = [&] { return phase; };
    services.stopRecording = [&](std::function<void()> done) {
        ++stops;
        done();
    };
    AppShell shell(services, registry);
    QObject::connect(&running, &SingleInstance::openRequested, &shell,
                     [&](const QStringList& documents) { shell.openFromLaterLaunch(documents); });
    QString handedToken;
    QObject::connect(&running, &SingleInstance::reopenRequested, &shell, [&](const QString& token) {
        handedToken = token;
        shell.reopen(token);
    });

    // Paths are resolved by the later launch; only exact package extensions are opened.
    for (const char* package : {"Demo.kavrelnembor", "sub/Steps.kavrelguide"})
        ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromUtf8(package)));
    const Launch withDocuments =
        launchProgram({QStringLiteral("Demo.kavrelnembor"), QStringLiteral("notes.txt"),
                       QStringLiteral("sub/Steps.kavrelguide")},
                      folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(withDocuments.exitCode, 0) << withDocuments.errors.toStdString();
    const auto& requests = shell.documents().requests();
    ASSERT_TRUE(test::waitUntil([&] { return requests.size() >= 2; }));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, DocumentKind::project);
    EXPECT_EQ(requests[0].location, QDir(folder.path()).filePath(QStringLiteral("Demo.kavrelnembor")));
    EXPECT_EQ(requests[1].kind, DocumentKind::guide);
    EXPECT_EQ(requests[1].location, QDir(folder.path()).filePath(QStringLiteral("sub/Steps.kavrelguide")));

    // With no document, a reopen: the home window comes back when no window is shown...
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // The launcher's startup notification id goes with the request, for the home window to come
    // forward with it.
    QProcessEnvironment launcher = laterLaunchEnvironment(bus.address());
    launcher.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                    QStringLiteral("launcher-1-host-kavrel-nembor-0_TIME42"));
    const Launch reopen = launchProgram({}, folder.path(), launcher);
    EXPECT_EQ(reopen.exitCode, 0) << reopen.errors.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !handedToken.isEmpty(); }));
    EXPECT_EQ(handedToken, u"launcher-1-host-kavrel-nembor-0_TIME42"_qs);
    ASSERT_TRUE(shell.homeWindow());
    EXPECT_TRUE(shell.homeWindow()->isVisible());
    shell.homeWindow()->close();

    // ...and a running capture is stopped and saved instead, with no window shown.
    phase = RecordingPhase::of(RecordingPhase::Kind::recording);
    const Launch whileRecording = launchProgram({}, folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(whileRecording.exitCode, 0) << whileRecording.errors.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return stops == 1; }));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(shell.homeWindow()->isVisible());
    SettingsStore::setShared(nullptr);
}

// A running application over test services whose windows are plain widgets, and whose alerts are
// counted.
struct RunningApplication {
    explicit RunningApplication(const QString& bus) : instance(SingleInstance::defaultServiceName(), bus) {
        SettingsStore::setShared(&store);
        services.recordingPhase = [] { return RecordingPhase::of(RecordingPhase::Kind::idle); };
        services.stopRecording = [](std::function<void()> done) { done(); };
        // The shell's own alert, each message it is given noted first.
        services.showUnopenedDocuments = [this](const QString& message, std::function<void()> dismissed) {
            alerts << message;
            if (onAlert) onAlert();
            shell->showUnopenedDocuments(message, std::move(dismissed));
        };
        services.now = [this] { return clock; };
        shell = std::make_unique<AppShell>(services, registry);
        for (DocumentKind kind : {DocumentKind::project, DocumentKind::guide})
            shell->documents().setMaker(kind, [this](const QString&) {
                auto* window = new QWidget;
                windows.emplace_back(window);
                return window;
            });
        QObject::connect(&instance, &SingleInstance::openRequested, shell.get(),
                         [this](const QStringList& documents) { shell->openFromLaterLaunch(documents); });
    }
    ~RunningApplication() {
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        shell.reset();
        SettingsStore::setShared(nullptr);
    }

    QTemporaryDir folder;
    SettingsStore store{folder.filePath(QStringLiteral("defaults.conf"))};
    SingleInstance instance;
    ActionRegistry registry;
    LaunchServices services;
    std::unique_ptr<AppShell> shell;
    std::vector<QPointer<QWidget>> windows;
    QStringList alerts;
    std::function<void()> onAlert;
    std::chrono::steady_clock::time_point clock;
};

// Package folders made in the folder, and as many paths beside them that name nothing.
QStringList packagesAndMissingPaths(const QString& folder, int packages, int missing) {
    QStringList paths;
    for (int i = 0; i < packages; ++i) {
        paths << QDir(folder).filePath(QStringLiteral("Made %1.kavrelnembor").arg(i));
        QDir().mkpath(paths.back());
    }
    for (int i = 0; i < missing; ++i)
        paths << QDir(folder).filePath(QStringLiteral("Gone %1.kavrelguide").arg(i));
    return paths;
}

TEST(SingleInstance, ALaterLaunchWithThousandsOfMissingPackagesEndsAtOnceAndOneAlertNamesThem) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    RunningApplication running(bus.address());
    ASSERT_TRUE(running.instance.becomePrimary());

    const QStringList paths = packagesAndMissingPaths(running.folder.path(), 25, 5000);
    const Launch later = launchProgram(paths, running.folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(later.exitCode, 0) << later.errors.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !running.alerts.isEmpty(); }));
    QApplication::processEvents();

    // The first packages get their windows, up to the bound; nothing is opened for a missing path.
    EXPECT_EQ(running.shell->documents().count(), kMostHandedOverWindows);
    EXPECT_EQ(running.windows.size(), std::size_t(kMostHandedOverWindows));
    ASSERT_EQ(running.alerts.size(), 1);
    const QString& alert = running.alerts.front();
    EXPECT_TRUE(alert.contains(QStringLiteral("• ") + paths[25])) << alert.toStdString();
    EXPECT_TRUE(alert.contains(QStringLiteral("and ") + QLocale().toString(4990) + QStringLiteral(" more")));
    // The packages over the bound are named in the same alert.
    EXPECT_TRUE(alert.contains(QStringLiteral("These 5 were not opened")));
    EXPECT_TRUE(alert.contains(QStringLiteral("• ") + paths[kMostHandedOverWindows]));
    EXPECT_FALSE(
        alert.contains(QStringLiteral("• ") + paths[kMostHandedOverWindows - 1] + QLatin1Char('\n')));
}

TEST(SingleInstance, ALaterLaunchReportsUnknownOptionsAndOpensAPackageNamedLikeOneAfterADoubleDash) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    RunningApplication running(bus.address());
    ASSERT_TRUE(running.instance.becomePrimary());
    const QDir folder(running.folder.path());
    for (const char* name : {"-dash.kavrelnembor", "After.kavrelnembor"})
        ASSERT_TRUE(folder.mkdir(QString::fromUtf8(name)));
    const auto& requests = running.shell->documents().requests();

    const Launch asOption =
        launchProgram({QStringLiteral("-dash.kavrelnembor"), QStringLiteral("After.kavrelnembor")},
                      folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(asOption.exitCode, 0) << asOption.errors.toStdString();
    EXPECT_TRUE(asOption.errors.contains(QStringLiteral("unknown option “-dash.kavrelnembor”")))
        << asOption.errors.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !requests.empty(); }));
    EXPECT_EQ(requests.back().location, folder.filePath(QStringLiteral("After.kavrelnembor")));

    const Launch afterDoubleDash = launchProgram({QStringLiteral("-welcomeGuideSeen"), QStringLiteral("YES"),
                                                  QStringLiteral("--"), QStringLiteral("-dash.kavrelnembor")},
                                                 folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(afterDoubleDash.exitCode, 0) << afterDoubleDash.errors.toStdString();
    EXPECT_FALSE(afterDoubleDash.errors.contains(QStringLiteral("unknown option")));
    ASSERT_TRUE(test::waitUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests.back().location, folder.filePath(QStringLiteral("-dash.kavrelnembor")));
    EXPECT_EQ(running.shell->documents().count(), 2);

    // A key never takes a package as its value: the package opens and the key is reported.
    const Launch keyBeforePackage =
        launchProgram({QStringLiteral("-v"), folder.filePath(QStringLiteral("After.kavrelnembor"))},
                      folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(keyBeforePackage.exitCode, 0) << keyBeforePackage.errors.toStdString();
    EXPECT_TRUE(keyBeforePackage.errors.contains(QStringLiteral("option “-v” ignored")))
        << keyBeforePackage.errors.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return requests.size() == 3; }));
    EXPECT_EQ(requests.back().location, folder.filePath(QStringLiteral("After.kavrelnembor")));
    EXPECT_TRUE(running.alerts.isEmpty());
}

TEST(SingleInstance, AnOpenCallIsAnsweredBeforeItsDocumentsAreHandled) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    RunningApplication running(bus.address());
    ASSERT_TRUE(running.instance.becomePrimary());

    // Any program of the user's may call Open directly, with as many paths as it likes.
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("open-caller"));
    ASSERT_TRUE(caller.isConnected());
    QDBusMessage call = QDBusMessage::createMethodCall(
        SingleInstance::defaultServiceName(), QStringLiteral("/"),
        QStringLiteral("com.tovu.KavrelNembor.Instance"), QStringLiteral("Open"));
    call << packagesAndMissingPaths(running.folder.path(), 0, 100'000);
    QDBusPendingCall pending = caller.asyncCall(call, 60'000);
    // The alert waits for the person; by then the caller has had its answer.
    bool answeredFirst = false;
    running.onAlert = [&] { answeredFirst = test::waitUntil([&] { return pending.isFinished(); }, 10'000); };
    ASSERT_TRUE(test::waitUntil([&] { return !running.alerts.isEmpty(); }, 60'000));
    EXPECT_TRUE(answeredFirst);
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    EXPECT_EQ(running.alerts.size(), 1);
    EXPECT_TRUE(running.windows.empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("open-caller"));
}

// The visible alerts among the application's windows.
QList<QMessageBox*> shownAlerts() {
    QList<QMessageBox*> alerts;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* alert = qobject_cast<QMessageBox*>(window); alert && alert->isVisible()) alerts << alert;
    return alerts;
}

TEST(SingleInstance, OpenCallsShareTheBoundOfWindowsOverTenSecondsAndOneAlertNamesTheRest) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    RunningApplication running(bus.address());
    ASSERT_TRUE(running.instance.becomePrimary());
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address(), QStringLiteral("open-caller"));
    ASSERT_TRUE(caller.isConnected());
    const auto openCall = [&](const QStringList& paths) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            SingleInstance::defaultServiceName(), QStringLiteral("/"),
            QStringLiteral("com.tovu.KavrelNembor.Instance"), QStringLiteral("Open"));
        call << paths;
        return caller.asyncCall(call, 60'000);
    };
    const auto alertText = [&] {
        QMessageBox* alert = running.shell->unopenedDocumentsAlert();
        return alert && alert->isVisible() ? alert->text() : QString();
    };
    QStringList packages;
    for (int i = 0; i < 81; ++i) {
        packages << QDir(running.folder.path()).filePath(QStringLiteral("Made %1.kavrelnembor").arg(i));
        ASSERT_TRUE(QDir().mkpath(packages.back()));
    }

    // Four calls of 20 packages at once: 20 windows; the other 60 in one alert, which grows while it
    // shows and does not hold the calls back.
    std::vector<QDBusPendingCall> calls;
    for (int call = 0; call < 4; ++call)
        calls.push_back(openCall(packages.mid(20 * call, 20)));
    ASSERT_TRUE(test::waitUntil(
        [&] { return alertText().contains(QStringLiteral("These 60 were not opened")); }, 30'000))
        << alertText().toStdString();
    for (const QDBusPendingCall& call : calls) {
        EXPECT_TRUE(call.isFinished());
        EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
    }
    EXPECT_EQ(running.windows.size(), std::size_t(kMostHandedOverWindows));
    EXPECT_EQ(shownAlerts().size(), 1);
    const QString alert = alertText();
    EXPECT_TRUE(alert.contains(QStringLiteral("• ") + packages[20] + QLatin1Char('\n')));
    EXPECT_TRUE(alert.contains(QStringLiteral("and ") + QLocale().toString(50) + QStringLiteral(" more")));
    EXPECT_FALSE(alert.contains(QStringLiteral("• ") + packages[19] + QLatin1Char('\n')));

    // Just short of ten seconds later still nothing opens; the same alert names one more.
    running.clock += std::chrono::milliseconds(9'999);
    openCall({packages[80]});
    ASSERT_TRUE(test::waitUntil([&] { return alertText().contains(QStringLiteral("These 61 were not")); }))
        << alertText().toStdString();
    EXPECT_EQ(running.windows.size(), std::size_t(kMostHandedOverWindows));
    EXPECT_EQ(shownAlerts().size(), 1);

    // Once the alert is dismissed and ten seconds have passed, 20 more open; the next alert names
    // only what its own requests left over.
    running.shell->unopenedDocumentsAlert()->accept();
    ASSERT_TRUE(test::waitUntil([&] { return running.shell->unopenedDocumentsAlert() == nullptr; }));
    running.clock += std::chrono::milliseconds(1);
    openCall(packages.mid(20, 21));
    ASSERT_TRUE(test::waitUntil([&] {
        return alertText().contains(QStringLiteral("This one was not opened"));
    })) << alertText().toStdString();
    EXPECT_TRUE(alertText().contains(QStringLiteral("• ") + packages[40]));
    EXPECT_EQ(running.windows.size(), std::size_t(2 * kMostHandedOverWindows));
    EXPECT_EQ(shownAlerts().size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("open-caller"));
}

TEST(SingleInstance, WithoutADisplayTheProgramSaysSoAndFailsWhileATestHostRunsWithoutOne) {
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NEMBOR_TEST_HOST"})
        environment.remove(QString::fromLatin1(name));
    const Launch noDisplay = launchProgram({}, folder.path(), environment);
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_TRUE(noDisplay.errors.contains(QStringLiteral("needs an X11 display")))
        << noDisplay.errors.toStdString();

    // A bare test host needs no display: it only runs its event loop.
    environment.insert(QStringLiteral("NEMBOR_TEST_HOST"), QStringLiteral("1"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(NEMBOR_APP_PROGRAM), {});
    ASSERT_TRUE(host.waitForStarted(10000));
    EXPECT_FALSE(host.waitForFinished(1000));
    EXPECT_EQ(host.state(), QProcess::Running);
    host.kill();
    host.waitForFinished(2000);
}

} // namespace
} // namespace nembor
