// Starting the application and showing home maps Qt and the program's own needs, never the heavy
// back-ends: those are loaded by their platform layers the first time they are used.

#include "platform/core/BackendModule.h"
#include "support/PrivateBus.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The objects the dynamic loader maps while the program starts and paints its home window, from
// the loader's own trace.
// The program's environment as a first launch's: its own bus and settings, no display.
QProcessEnvironment launchEnvironment(const nembor::test::PrivateBus& bus, const QTemporaryDir& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NEMBOR_TEST_HOST"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    return environment;
}

QStringList objectsMappedUntilFirstPaint(bool& painted) {
    nembor::test::PrivateBus bus;
    QTemporaryDir folder;
    QProcessEnvironment environment = launchEnvironment(bus, folder);
    environment.insert(QStringLiteral("NEMBOR_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), folder.filePath(QStringLiteral("trace")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEMBOR_APP_PROGRAM),
                  {QStringLiteral("-welcomeGuideSeen"), QStringLiteral("YES")});
    painted = false;
    while (!painted && process.waitForReadyRead(60'000))
        while (process.canReadLine())
            if (process.readLine().trimmed() == "first paint") painted = true;
    process.kill();
    process.waitForFinished(10'000);
    QStringList objects;
    const QRegularExpression mapped(QStringLiteral("file=(\\S+) \\[\\d+\\];\\s+generating link map"));
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("trace.*")}, QDir::Files)) {
        QFile trace(folder.filePath(name));
        if (!trace.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLocal8Bit(trace.readAll());
        for (auto match = mapped.globalMatch(text); match.hasNext();)
            objects << match.next().captured(1);
    }
    return objects;
}

TEST(Startup, ShowingHomeMapsNoBackEndLibrary) {
    if (!nembor::module::modulesBuilt()) GTEST_SKIP() << "this build links its back-ends (not x86-64)";
    bool painted = false;
    const QStringList objects = objectsMappedUntilFirstPaint(painted);
    ASSERT_TRUE(painted) << "the home window was never painted";
    ASSERT_TRUE(objects.contains(QStringLiteral("libQt6Core.so.6"))) << "no loader trace was read";
    const QRegularExpression backEnd(QStringLiteral(
        "(^|/)(libav(codec|format|util|filter|device)|libsw(scale|resample)|libopencv_|libtesseract|liblept|"
        "libpocketsphinx|libsphinx|libcrypto|nembor-)"));
    EXPECT_EQ(objects.filter(backEnd), QStringList{});
}

// An installation without one of its modules: the program refuses to start, naming the file, rather
// than stopping the first time the module is needed.
TEST(Startup, MissingModuleIsNamedBeforeAnythingOpens) {
    if (!nembor::module::modulesBuilt()) GTEST_SKIP() << "this build links its back-ends (not x86-64)";
    const QDir built(QFileInfo(QStringLiteral(NEMBOR_APP_PROGRAM)).absolutePath() +
                     QStringLiteral("/../lib/kavrel-nembor"));
    QTemporaryDir libraries;
    // The program finds our libraries here first (its run path comes after LD_LIBRARY_PATH), and
    // looks for the modules beside them.
    for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        if (name == QLatin1String("nembor-media.so")) continue;
        const QString from = built.filePath(name);
        const QString to = libraries.filePath(name);
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(from, to)) << name.toStdString();
        }
    }
    nembor::test::PrivateBus bus;
    QTemporaryDir folder;
    QProcessEnvironment environment = launchEnvironment(bus, folder);
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NEMBOR_APP_PROGRAM),
                  {QStringLiteral("-welcomeGuideSeen"), QStringLiteral("YES")});
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_THAT(
        QString::fromLocal8Bit(process.readAllStandardError()).toStdString(),
        testing::HasSubstr("lacks " + libraries.filePath(QStringLiteral("nembor-media.so")).toStdString()));
}

// A module that goes missing while the program runs stops it at its first use with a sentence
// naming the module, not a crash.
TEST(StartupDeathTest, ModuleThatCannotLoadStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static const char* const symbols[] = {"_ZN6nembor6absentEv"};
    static void* slots[1] = {};
    static const nembor::module::Module absent{"absent", 1, symbols, slots};
    EXPECT_EXIT(nembor_module_function(&absent, 0), testing::ExitedWithCode(1),
                "cannot load its module nembor-absent\\.so .*install Kavrel Nembor again");
}

} // namespace
