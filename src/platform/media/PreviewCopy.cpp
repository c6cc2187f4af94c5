#include "platform/media/PreviewCopy.h"

#include "platform/core/AppEnvironment.h"
#include "platform/core/Logging.h"
#include "platform/core/ThreadPriority.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace nembor {

namespace {

const QString copySuffix = QStringLiteral(".mp4");
const QString temporarySuffix = QStringLiteral(".partial");

// The temporaries this process writes now.
std::mutex writingMutex;
std::set<QString>& writing() {
    static std::set<QString> files;
    return files;
}

// Marks a temporary as being written for as long as it lives.
class Writing {
public:
    explicit Writing(QString path) : path_(std::move(path)) {
        std::lock_guard lock(writingMutex);
        writing().insert(path_);
    }
    ~Writing() {
        std::lock_guard lock(writingMutex);
        writing().erase(path_);
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    QString path_;
};

bool processRuns(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The pictures' size of the first video track as shown, with its frame rate.
std::expected<VideoTrackInfo, MediaError> videoOf(const QString& path) {
    auto asset = MovieAsset::open(path);
    if (!asset) return std::unexpected(asset.error());
    if (asset->videoTracks().empty())
        return std::unexpected(MediaError{QStringLiteral("The movie “%1” has no pictures.").arg(path)});
    return asset->videoTracks().front();
}

void touch(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace

QString PreviewCopyStore::defaultFolder() {
    return QDir(applicationCacheFolder()).filePath(QStringLiteral("preview-copies"));
}

PreviewCopyStore::PreviewCopyStore(QString folder, std::int64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

QSize PreviewCopyStore::copySize(QSize recording) {
    QSize size = recording;
    while (qint64(size.width()) * size.height() > qint64(1920) * 1200)
        size = QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
    return QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
}

QString PreviewCopyStore::pathFor(const QString& recording) const {
    const QFileInfo info(recording);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile()) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(canonical.toUtf8());
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return QDir(folder_).filePath(QString::fromLatin1(hash.result().toHex().left(40)) + copySuffix);
}

std::optional<PreviewCopy> PreviewCopyStore::find(const QString& recording) const {
    const QString path = pathFor(recording);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    const auto copy = videoOf(path);
    const auto original = videoOf(recording);
    if (!copy || !original) return std::nullopt;
    touch(path);
    return PreviewCopy{path, copy->size, original->displaySize()};
}

std::expected<PreviewCopy, MediaError> PreviewCopyStore::make(const QString& recording,
                                                              const std::function<bool()>& stop) const {
    const QString path = pathFor(recording);
    if (path.isEmpty())
        return std::unexpected(
            MediaError{QStringLiteral("The recording “%1” cannot be read.").arg(recording)});
    if (!QDir().mkpath(folder_))
        return std::unexpected(MediaError{QStringLiteral("The folder “%1” cannot be made.").arg(folder_)});
    removeStaleTemporaries();

    const auto original = videoOf(recording);
    if (!original) return std::unexpected(original.error());
    const QSize size = copySize(original->displaySize());
    VideoFrameReaderSettings reading;
    reading.maximumSize = size;
    reading.decoderThreads = 1;
    auto reader = VideoFrameReader::open(recording, reading);
    if (!reader) return std::unexpected(reader.error());

    const QString temporary = path.chopped(copySuffix.size()) +
                              QStringLiteral("-%1").arg(QCoreApplication::applicationPid()) + temporarySuffix;
    const Writing marked(temporary);
    MovieWriterSettings settings;
    settings.container = MovieContainer::mpeg4;
    settings.video.codec = VideoEncoding::Codec::h264;
    settings.video.width = size.width();
    settings.video.height = size.height();
    settings.video.frameRate = original->frameRate > 0 ? original->frameRate : 60;
    settings.video.maxKeyFrameInterval = keyFrameInterval;
    settings.video.allowFrameReordering = false;
    settings.video.speed = VideoEncoding::Speed::realtime;
    // Two encoding threads keep up with the one decoding thread and hold far fewer pictures than
    // one per core.
    settings.video.encoderThreads = 2;
    auto writer = MovieWriter::create(temporary, settings);
    if (!writer) return std::unexpected(writer.error());

    MediaTime last{-1};
    for (;;) {
        if (stop && stop()) {
            (*writer)->cancel();
            return std::unexpected(
                MediaError{QStringLiteral("The copy of “%1” was stopped.").arg(recording)});
        }
        auto frame = (*reader)->nextFrame();
        if (!frame) {
            (*writer)->cancel();
            return std::unexpected(frame.error());
        }
        if (!*frame) break;
        // Times as the recording has them; a frame that would not come after the last is left
        // out, as a player shows only one of them.
        const MediaTime time = (*frame)->mediaTime();
        if (time <= last) continue;
        if (auto written = (*writer)->appendPicture((*frame)->image, time); !written) {
            (*writer)->cancel();
            return std::unexpected(written.error());
        }
        last = time;
    }
    if (auto finished = (*writer)->finish(); !finished) {
        QFile::remove(temporary);
        return std::unexpected(finished.error());
    }
    writer->reset();
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return std::unexpected(MediaError{QStringLiteral("The copy “%1” cannot be written.").arg(path)});
    }
    trim(path);
    return PreviewCopy{path, size, original->displaySize()};
}

void PreviewCopyStore::removeStaleTemporaries() const {
    const QDir dir(folder_);
    const qint64 own = QCoreApplication::applicationPid();
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*") + temporarySuffix}, QDir::Files)) {
        // "<hash>-<pid>.partial": stale once its process is gone, or when this process no longer
        // writes it.
        const QString base = file.completeBaseName();
        const qint64 pid = base.mid(base.lastIndexOf(QLatin1Char('-')) + 1).toLongLong();
        bool inUse = processRuns(pid);
        if (pid == own) {
            std::lock_guard lock(writingMutex);
            inUse = writing().contains(file.absoluteFilePath());
        }
        if (!inUse) QFile::remove(file.absoluteFilePath());
    }
}

void PreviewCopyStore::trim(const QString& keep) const {
    QFileInfoList copies = QDir(folder_).entryInfoList({QStringLiteral("*") + copySuffix}, QDir::Files,
                                                       QDir::Time | QDir::Reversed);
    std::int64_t total = 0;
    for (const QFileInfo& copy : copies)
        total += copy.size();
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    for (const QFileInfo& copy : copies) { // oldest first
        if (total <= capBytes_) break;
        if (copy.absoluteFilePath() == kept) continue;
        if (QFile::remove(copy.absoluteFilePath())) total -= copy.size();
    }
}

PreviewCopyJob::PreviewCopyJob(PreviewCopyStore store, QString recording, Done done) {
    thread_ = std::thread([store = std::move(store), recording = std::move(recording), done = std::move(done),
                           stop = stop_, paused = paused_] {
        lowerCurrentThreadPriority();
        if (auto found = store.find(recording)) {
            done(std::move(*found));
            return;
        }
        done(store.make(recording, [&stop, &paused] {
            while (paused->load() && !stop->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return stop->load();
        }));
    });
}

void PreviewCopyJob::setPaused(bool paused) {
    paused_->store(paused);
}

PreviewCopyJob::~PreviewCopyJob() {
    stop_->store(true);
    if (thread_.joinable()) thread_.join();
}

} // namespace nembor
