#include "app/AppShell.h"
#include "platform/core/SettingsStore.h"
#include "platform/instance/SingleInstance.h"
#include "support/WindowTesting.h"
#include "window-kit/ActionRegistry.h"

#include "support/PrivateBus.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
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
    const Launch withDocuments =
        launchProgram({QStringLiteral("Demo.kavrelnembor"), QStringLiteral("notes.txt"),
                       QStringLiteral("sub/Steps.kavrelguide")},
                      folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(withDocuments.exitCode, 0) << withDocuments.errors.toStdString();
    const auto& requests = shell.documents().requests();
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
    EXPECT_EQ(handedToken, u"launcher-1-host-kavrel-nembor-0_TIME42"_qs);
    ASSERT_TRUE(shell.homeWindow());
    EXPECT_TRUE(shell.homeWindow()->isVisible());
    shell.homeWindow()->close();

    // ...and a running capture is stopped and saved instead, with no window shown.
    phase = RecordingPhase::of(RecordingPhase::Kind::recording);
    const Launch whileRecording = launchProgram({}, folder.path(), laterLaunchEnvironment(bus.address()));
    EXPECT_EQ(whileRecording.exitCode, 0) << whileRecording.errors.toStdString();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(shell.homeWindow()->isVisible());
    SettingsStore::setShared(nullptr);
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
