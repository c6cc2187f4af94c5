// Starting the application maps Qt and the program's own needs, never the heavy back-ends: those
// are loaded by their platform layers the first time they are used.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The objects the dynamic loader maps while the program runs to its end, from its own trace.
QStringList objectsMappedBy(const QString& program, QString& output) {
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), folder.filePath(QStringLiteral("trace")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    EXPECT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    output = QString::fromUtf8(process.readAllStandardOutput());
    QStringList objects;
    const QRegularExpression mapped(QStringLiteral("file=(\\S+) \\[\\d+\\];\\s+generating link map"));
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile trace(folder.filePath(name));
        if (!trace.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLocal8Bit(trace.readAll());
        for (auto match = mapped.globalMatch(text); match.hasNext();)
            objects << match.next().captured(1);
    }
    return objects;
}

TEST(Startup, MapsNoBackEndLibrary) {
    QString output;
    const QStringList objects = objectsMappedBy(QStringLiteral(NEMBOR_APP_PROGRAM), output);
    EXPECT_TRUE(output.startsWith(QStringLiteral("Kavrel Nembor "))) << output.toStdString();
    ASSERT_TRUE(objects.contains(QStringLiteral("libQt6Core.so.6"))) << "no loader trace was read";
    const QRegularExpression backEnd(QStringLiteral(
        "(^|/)(libav(codec|format|util|filter|device)|libsw(scale|resample)|libopencv_|libtesseract|liblept|"
        "libpocketsphinx|libsphinx|libcrypto|nembor-)"));
    EXPECT_EQ(objects.filter(backEnd), QStringList{});
}

} // namespace
