#pragma once

// The pictures of the library's cards: each package's "thumbnail.jpg", decoded on worker threads
// at the size a card shows and kept in a cache bounded by memory. The grid asks for a picture
// when it paints a card; the first ask starts the decode and gives nothing, and ready() announces
// the picture once it is there. After refresh() (the library was listed again) a cached picture is
// still given at once, while a worker checks whether its file changed and decodes it again if so.
//
// A file that is missing or is no picture gives a null image: the card shows its placeholder.
//
// Threads: main thread only; the decoding runs on the object's own thread pool and reports back
// through the event loop. Results of a generation before clear() are dropped.

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <optional>

namespace nembor {

class LibraryThumbnails : public QObject {
    Q_OBJECT

public:
    // Pictures are decoded to fit maxSize (device pixels); the cache holds at most cacheBytes.
    explicit LibraryThumbnails(QSize maxSize, qint64 cacheBytes = 64ll << 20, QObject* parent = nullptr);
    ~LibraryThumbnails() override;

    // The decoded picture (null when the file has none); nothing while it is being decoded.
    std::optional<QImage> thumbnail(const QString& path);
    // The next asks check every cached file again.
    void refresh();
    // Forgets every picture and drops the results still under way.
    void clear();

    // Waits for every decode started so far (benchmarks and tests).
    void waitForDecodes();

Q_SIGNALS:
    void ready(const QString& path);

private:
    struct Entry {
        QImage image;
        QDateTime modified;
        qint64 size = -1;
        std::uint64_t checked = 0; // the refresh generation it was last read or checked in
    };
    struct Result {
        QImage image;
        QDateTime modified;
        qint64 size = -1;
        bool unchanged = false;
    };

    void start(const QString& path, const Entry* known);
    void finish(std::uint64_t generation, const QString& path, Result result);
    static Result decode(const QString& path, QSize maxSize, std::optional<QDateTime> knownModified,
                         qint64 knownSize);

    QSize maxSize_;
    QCache<QString, Entry> cache_;
    QSet<QString> pending_;
    std::uint64_t generation_ = 1; // clear() generation: results of older ones are dropped
    std::uint64_t refresh_ = 1;
    QThreadPool pool_;
};

} // namespace nembor
