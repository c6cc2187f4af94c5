#include "composition/ExportPipeline.h"
#include "model/ProjectLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace nembor {
namespace {

// An export in another process of the application: it stages its movie, writes part of it and
// waits to be killed. Gives the process and the staged path.
std::pair<pid_t, QString> exportInAnotherProcess(const QString& staging) {
    int channel[2];
    if (::pipe(channel) != 0) return {-1, {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        StagedFile staged(staging, QStringLiteral(".mp4"));
        QFile movie(staged.path());
        if (movie.open(QIODevice::WriteOnly)) movie.write(QByteArray(64 * 1024, 'x'));
        movie.close();
        const QByteArray path = QFile::encodeName(staged.path()) + '\n';
        if (::write(channel[1], path.constData(), size_t(path.size())) != path.size()) ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(channel[1]);
    QByteArray path;
    char c = 0;
    while (::read(channel[0], &c, 1) == 1 && c != '\n')
        path += c;
    ::close(channel[0]);
    return {child, QFile::decodeName(path)};
}

QStringList entries(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

TEST(StagedFile, AKilledExportsMovieGoesAtTheNextClearingWhileARunningOnesStays) {
    QTemporaryDir root;
    const QString staging = QDir(root.path()).filePath(QStringLiteral("Staging"));
    const auto [other, othersMovie] = exportInAnotherProcess(staging);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(QFileInfo::exists(othersMovie));

    // This process's own export, staged and moved within the staging folder as the editor does.
    StagedFile own(staging, QStringLiteral(".mp4"));
    ASSERT_TRUE(QFile(own.path()).open(QIODevice::WriteOnly));
    const QString target = ProjectLibrary::newOwnedStagingFile(staging, QStringLiteral(".mp4"));
    ASSERT_TRUE(own.moveInto(target));
    // A fresh file nobody owns keeps the age rule.
    QFile unowned(QDir(staging).filePath(QStringLiteral("captions.srt")));
    ASSERT_TRUE(unowned.open(QIODevice::WriteOnly));
    unowned.close();

    // Both exports run: nothing of theirs is cleared, however young or old.
    ProjectLibrary::clearStagingLeftovers(staging, std::chrono::seconds(0));
    EXPECT_TRUE(QFileInfo::exists(othersMovie));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(unowned.fileName())); // zero age: the unowned file goes

    ASSERT_TRUE(unowned.open(QIODevice::WriteOnly));
    unowned.close();
    const QStringList before = entries(staging);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);

    // The next clearing (at launch, or when an export starts) removes the killed export's movie
    // and its owner file at once; the running export and the young unowned file stay.
    ProjectLibrary::clearStagingLeftovers(staging);
    EXPECT_FALSE(QFileInfo::exists(othersMovie));
    QStringList expected = before;
    expected.removeAll(QFileInfo(othersMovie).fileName());
    expected.removeAll(QStringLiteral(".owner-") +
                       QFileInfo(othersMovie).fileName().section(QLatin1Char('.'), 0, 0));
    EXPECT_EQ(entries(staging), expected);
    EXPECT_EQ(entries(staging).size(), 3); // own owner file, own movie, the unowned file
}

} // namespace
} // namespace nembor
