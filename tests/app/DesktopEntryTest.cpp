#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int runInstaller(const QStringList& arguments) {
    QProcess installer;
    installer.start(QStringLiteral(NEMBOR_TEST_SOURCE_DIR "/../../scripts/install-desktop"), arguments);
    if (!installer.waitForFinished(60000)) return -1;
    return installer.exitStatus() == QProcess::NormalExit ? installer.exitCode() : -1;
}

TEST(DesktopEntry, InstallsTheEntryWithTheProgramQuotedTheIconAndBothPackageTypesAndRemovesThem) {
    QTemporaryDir root;
    // A program folder whose name needs the entry's quoting.
    const QString folder = root.filePath(QStringLiteral("opt/a b$c"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/kavrel-nembor");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    const QString prefix = root.filePath(QStringLiteral("share"));

    ASSERT_EQ(runInstaller({QStringLiteral("--prefix"), prefix, QStringLiteral("--program"), program}), 0);
    const QString entry = read(prefix + QStringLiteral("/applications/com.tovu.KavrelNembor.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + root.path() +
                               QStringLiteral("/opt/a b\\\\$c/kavrel-nembor\" %F\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(
        QStringLiteral("MimeType=application/x-kavrelnembor-project;application/x-kavrelnembor-guide;")));
    // The desktops' own check accepts the entry as installed (the quoted program included).
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"),
                   {prefix + QStringLiteral("/applications/com.tovu.KavrelNembor.desktop")});
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate (desktop-file-utils) is missing";
    const QString said = QString::fromUtf8(validate.readAll());
    EXPECT_EQ(validate.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("error"))) << said.toStdString();
    EXPECT_TRUE(
        QFile::exists(prefix + QStringLiteral("/icons/hicolor/scalable/apps/com.tovu.KavrelNembor.svg")));
    const QString globs = read(prefix + QStringLiteral("/mime/globs2"));
    EXPECT_TRUE(globs.contains(QStringLiteral("application/x-kavrelnembor-project:*.kavrelnembor:cs")));
    EXPECT_TRUE(globs.contains(QStringLiteral("application/x-kavrelnembor-guide:*.kavrelguide:cs")));

    ASSERT_EQ(runInstaller({QStringLiteral("--uninstall"), QStringLiteral("--prefix"), prefix}), 0);
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("/applications/com.tovu.KavrelNembor.desktop")));
    EXPECT_FALSE(read(prefix + QStringLiteral("/mime/globs2")).contains(QStringLiteral("kavrelguide")));
}

} // namespace
