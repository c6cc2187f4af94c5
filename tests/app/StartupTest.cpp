// Starting the application and showing home maps Qt and the program's own needs, never the heavy
// back-ends: those are loaded by their platform layers the first time they are used.

#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The objects the dynamic loader maps while the program starts and paints its home window, from
// the loader's own trace.
QStringList objectsMappedUntilFirstPaint(bool& painted) {
    nembor::test::PrivateBus bus;
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NEMBOR_TEST_HOST"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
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
    bool painted = false;
    const QStringList objects = objectsMappedUntilFirstPaint(painted);
    ASSERT_TRUE(painted) << "the home window was never painted";
    ASSERT_TRUE(objects.contains(QStringLiteral("libQt6Core.so.6"))) << "no loader trace was read";
    const QRegularExpression backEnd(QStringLiteral(
        "(^|/)(libav(codec|format|util|filter|device)|libsw(scale|resample)|libopencv_|libtesseract|liblept|"
        "libpocketsphinx|libsphinx|libcrypto|nembor-)"));
    EXPECT_EQ(objects.filter(backEnd), QStringList{});
}

} // namespace
