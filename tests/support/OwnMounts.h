#pragma once

// File systems a test mounts for itself: a small tmpfs that fills up, in a mount namespace of the
// test's own so that nothing else sees it and it goes however the test ends.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace nembor::test {

// A tmpfs of its own at `path` (made when missing), of `bytes` at most; unmounted however the test
// ends.
struct SmallFileSystem {
    SmallFileSystem(const QString& at, qint64 bytes) : path(at) {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted) error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem() {
        if (mounted) ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    QString path;
    bool mounted = false;
    QString error;
};

// Unmounts, when it goes, every file system mounted below the folder, wherever it was moved to
// since it was mounted.
struct UnmountedBelow {
    QString folder;
    ~UnmountedBelow() {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        if (!mounts.open(QIODevice::ReadOnly)) return;
        const QByteArray below = QFile::encodeName(QDir::cleanPath(folder)) + '/';
        QList<QByteArray> points;
        for (const QByteArray& line : mounts.readAll().split('\n'))
            if (const QList<QByteArray> fields = line.split(' ');
                fields.size() > 1 && fields[1].startsWith(below))
                points.prepend(fields[1]); // the latest first
        for (QByteArray point : points) {
            // The table writes a blank, a tab, a line break and a backslash as \ and three octal digits.
            for (qsizetype at = point.indexOf('\\'); at >= 0 && at + 3 < point.size();
                 at = point.indexOf('\\', at + 1))
                point.replace(at, 4, QByteArray(1, char(point.mid(at + 1, 3).toInt(nullptr, 8))));
            ::umount2(point.constData(), MNT_DETACH);
        }
    }
};

// Runs the running test again in a child process with a mount namespace of its own, where it may
// mount file systems that nothing else sees and that go with it however it ends. True in that
// child, which then runs the test's body; false in the parent once the child has run, its
// failures being the parent's. Without the right to mount, the child gets a user namespace where
// this account may.
inline bool inOwnMountNamespace() {
    if (qEnvironmentVariableIsSet("NEMBOR_TEST_OWN_MOUNTS")) return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                          QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments = QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user")} + arguments;
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NEMBOR_TEST_OWN_MOUNTS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), arguments);
    EXPECT_TRUE(child.waitForFinished(180000));
    const QByteArray said = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    return false;
}

} // namespace nembor::test
