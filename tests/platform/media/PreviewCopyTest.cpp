// Preview copies: the same frames at the same times as the recording, reduced, with short key-frame
// intervals; their cache folder's names, temporaries and cap.

#include "platform/media/PreviewCopy.h"

#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"
#include "support/MovieProbe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

// A recording larger than a copy keeps: 2048 × 1280, 24 frames at 30 fps with one key frame, each
// frame a block at its own place over a gradient of its own.
QString writeRecording(const QString& path) {
    MovieWriterSettings settings;
    settings.video.width = 2048;
    settings.video.height = 1280;
    settings.video.frameRate = 30;
    settings.video.speed = VideoEncoding::Speed::realtime;
    auto writer = MovieWriter::create(path, settings);
    if (!writer) return writer.error().message;
    for (int n = 0; n < 24; ++n) {
        QImage picture(2048, 1280, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 2048, 1280);
        gradient.setColorAt(0, QColor(20 + 8 * n, 40, 200 - 6 * n));
        gradient.setColorAt(1, QColor(230 - 8 * n, 200, 30 + 6 * n));
        painter.fillRect(picture.rect(), gradient);
        painter.fillRect(QRect(80 * n, 40 * n, 300, 200), QColor(250, 250, 250));
        painter.end();
        if (auto added = (*writer)->appendPicture(picture, MediaTime::ofFrame(n, 30)); !added)
            return added.error().message;
    }
    if (auto finished = (*writer)->finish(); !finished) return finished.error().message;
    return {};
}

std::vector<VideoFrame> allFrames(const QString& path, QSize maximumSize = {}) {
    VideoFrameReaderSettings settings;
    settings.maximumSize = maximumSize;
    auto reader = VideoFrameReader::open(path, settings);
    EXPECT_TRUE(reader);
    std::vector<VideoFrame> frames;
    if (!reader) return frames;
    while (auto frame = (*reader)->nextFrame()) {
        if (!*frame) break;
        frames.push_back(std::move(**frame));
    }
    return frames;
}

// The mean difference of the colour channels over a grid of points.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    int count = 0;
    for (int y = 4; y < a.height(); y += 16)
        for (int x = 4; x < a.width(); x += 16) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    return sum / count;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void writeFile(const QString& path, qint64 bytes, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    // Written out first: bytes still buffered would land at close and stamp the file with now.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST(PreviewCopy, HoldsTheRecordingsFramesAtItsTimesReducedWithAKeyFrameEveryTenFrames) {
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("recording.mov"));
    ASSERT_EQ(writeRecording(recording), QString());
    const PreviewCopyStore store(folder.filePath(QStringLiteral("copies")));

    EXPECT_FALSE(store.find(recording));
    const auto copy = store.make(recording);
    ASSERT_TRUE(copy) << qPrintable(copy.error().message);
    EXPECT_EQ(copy->size, QSize(1024, 640));
    EXPECT_EQ(copy->recordingSize, QSize(2048, 1280));
    EXPECT_EQ(copy->path, store.pathFor(recording));
    EXPECT_EQ(filesIn(store.folder()), QStringList{QFileInfo(copy->path).fileName()}); // no temporary left
    EXPECT_EQ(store.find(recording), copy);

    // Frame i of the copy is frame i of the recording, at its time: compared with the recording
    // decoded at the copy's size.
    const std::vector<VideoFrame> original = allFrames(recording, copy->size);
    const std::vector<VideoFrame> copied = allFrames(copy->path);
    ASSERT_EQ(original.size(), 24u);
    ASSERT_EQ(copied.size(), original.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(copied[i].time, original[i].time, 1e-6);
        ASSERT_EQ(copied[i].image.size(), copy->size);
        const double same = meanDifference(copied[i].image, original[i].image);
        EXPECT_LT(same, 3.0);
        for (const std::size_t other : {i - 1, i + 1})
            if (other < original.size()) {
                EXPECT_LT(2 * same, meanDifference(copied[i].image, original[other].image));
            }
    }

    // Any frame is at most nine frames from a key frame.
    const std::vector<bool> keys = test::keyFrames(copy->path);
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_LT(test::longestRunAfterKeyFrame(keys), PreviewCopyStore::keyFrameInterval);
}

TEST(PreviewCopy, AStoppedCopyLeavesNothingBehind) {
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("recording.mov"));
    ASSERT_EQ(writeRecording(recording), QString());
    const PreviewCopyStore store(folder.filePath(QStringLiteral("copies")));
    int asked = 0;
    EXPECT_FALSE(store.make(recording, [&] { return ++asked > 5; }));
    EXPECT_TRUE(filesIn(store.folder()).isEmpty());
    EXPECT_FALSE(store.find(recording));

    // A file that is no movie gets no copy, and says why.
    const QString text = folder.filePath(QStringLiteral("notes.mov"));
    writeFile(text, 100, QDateTime::currentDateTime());
    const auto failed = store.make(text);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("notes.mov")));
    EXPECT_TRUE(filesIn(store.folder()).isEmpty());
}

TEST(PreviewCopy, TheNameFollowsTheRecordingsPathSizeAndTime) {
    QTemporaryDir folder;
    const PreviewCopyStore store(folder.filePath(QStringLiteral("copies")));
    const QString recording = folder.filePath(QStringLiteral("a.mov"));
    const QDateTime then = QDateTime::currentDateTime().addSecs(-60);
    writeFile(recording, 1000, then);
    const QString name = store.pathFor(recording);
    EXPECT_TRUE(name.startsWith(store.folder() + QLatin1Char('/')));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(store.pathFor(folder.filePath(QStringLiteral("./a.mov"))), name);
    ASSERT_TRUE(QFile::link(recording, folder.filePath(QStringLiteral("link.mov"))));
    EXPECT_EQ(store.pathFor(folder.filePath(QStringLiteral("link.mov"))), name); // the same file

    ASSERT_TRUE(QFile::copy(recording, folder.filePath(QStringLiteral("b.mov"))));
    EXPECT_NE(store.pathFor(folder.filePath(QStringLiteral("b.mov"))), name); // another file
    writeFile(recording, 1000, then.addSecs(5));
    const QString touched = store.pathFor(recording);
    EXPECT_NE(touched, name); // changed: a new copy
    writeFile(recording, 1001, then.addSecs(5));
    EXPECT_NE(store.pathFor(recording), touched);
    EXPECT_EQ(store.pathFor(folder.filePath(QStringLiteral("missing.mov"))), QString());
}

TEST(PreviewCopy, StaleTemporariesGoAndTheCapRemovesTheCopiesUsedLeastRecently) {
    QTemporaryDir folder;
    const PreviewCopyStore store(folder.path(), 2500);
    const QDateTime now = QDateTime::currentDateTime();
    const QString own = QString::number(QCoreApplication::applicationPid());
    // Temporaries: of a process that is gone, of this process that writes none, of a process that
    // runs (the first process always does).
    writeFile(folder.filePath(QStringLiteral("aaaa-999999999.partial")), 10, now);
    writeFile(folder.filePath(QStringLiteral("bbbb-%1.partial").arg(own)), 10, now);
    writeFile(folder.filePath(QStringLiteral("cccc-1.partial")), 10, now);
    store.removeStaleTemporaries();
    EXPECT_EQ(filesIn(folder.path()), QStringList{"cccc-1.partial"});

    writeFile(folder.filePath(QStringLiteral("old.mp4")), 1000, now.addDays(-3));
    writeFile(folder.filePath(QStringLiteral("older.mp4")), 1000, now.addDays(-4));
    writeFile(folder.filePath(QStringLiteral("new.mp4")), 1000, now.addDays(-1));
    store.trim(folder.filePath(QStringLiteral("older.mp4"))); // kept though oldest
    EXPECT_EQ(filesIn(folder.path()), (QStringList{"cccc-1.partial", "new.mp4", "older.mp4"}));
    store.trim();
    EXPECT_EQ(filesIn(folder.path()),
              (QStringList{"cccc-1.partial", "new.mp4", "older.mp4"})); // within the cap
    PreviewCopyStore(folder.path(), 1500).trim();
    EXPECT_EQ(filesIn(folder.path()), (QStringList{"cccc-1.partial", "new.mp4"}));
}

} // namespace
} // namespace nembor
