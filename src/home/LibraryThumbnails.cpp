#include "home/LibraryThumbnails.h"

#include "platform/image/ImageFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace nembor {

LibraryThumbnails::LibraryThumbnails(QSize maxSize, qint64 cacheBytes, QObject* parent)
    : QObject(parent), maxSize_(maxSize) {
    cache_.setMaxCost(cacheBytes);
    pool_.setMaxThreadCount(2);
}

LibraryThumbnails::~LibraryThumbnails() {
    ++generation_;
    pool_.waitForDone();
}

std::optional<QImage> LibraryThumbnails::thumbnail(const QString& path) {
    Entry* entry = cache_.object(path);
    if (!pending_.contains(path) && (!entry || entry->checked != refresh_)) start(path, entry);
    if (!entry) return std::nullopt;
    return entry->image;
}

void LibraryThumbnails::refresh() {
    ++refresh_;
}

void LibraryThumbnails::clear() {
    ++generation_;
    ++refresh_;
    cache_.clear();
    pending_.clear();
}

void LibraryThumbnails::waitForDecodes() {
    pool_.waitForDone();
}

void LibraryThumbnails::start(const QString& path, const Entry* known) {
    pending_.insert(path);
    std::optional<QDateTime> modified;
    qint64 size = -1;
    if (known) {
        modified = known->modified;
        size = known->size;
    }
    QPointer<LibraryThumbnails> self(this);
    const std::uint64_t generation = generation_;
    const QSize maxSize = maxSize_;
    pool_.start([self, generation, path, maxSize, modified, size] {
        Result result = decode(path, maxSize, modified, size);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, path, result = std::move(result)]() mutable {
                if (self) self->finish(generation, path, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

LibraryThumbnails::Result LibraryThumbnails::decode(const QString& path, QSize maxSize,
                                                    std::optional<QDateTime> knownModified,
                                                    qint64 knownSize) {
    Result result;
    // The picture is read only when it is a file of its package, not a link to a picture elsewhere.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) return result;
    result.modified = info.lastModified();
    result.size = info.size();
    if (knownModified && *knownModified == result.modified && knownSize == result.size) {
        result.unchanged = true;
        return result;
    }
    auto image = loadImageFileInside(info.absolutePath(), info.fileName(),
                                     std::max(maxSize.width(), maxSize.height()));
    if (!image || image->isNull()) return result;
    if (image->width() > maxSize.width() || image->height() > maxSize.height())
        *image = image->scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}

void LibraryThumbnails::finish(std::uint64_t generation, const QString& path, Result result) {
    if (generation != generation_) return;
    pending_.remove(path);
    if (result.unchanged) {
        // The picture was evicted while its file was checked: read it again.
        if (Entry* entry = cache_.object(path))
            entry->checked = refresh_;
        else
            start(path, nullptr);
        return;
    }
    auto* entry = new Entry{result.image, result.modified, result.size, refresh_};
    const qint64 cost = std::max<qint64>(1, result.image.sizeInBytes());
    cache_.insert(path, entry, cost);
    Q_EMIT ready(path);
}

} // namespace nembor
