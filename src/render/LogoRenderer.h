#pragma once

// The project's logo picture for the frame renderer, read from its file once and then served from
// a small process-wide cache.
//
// image() may be called from any thread at once (the compositor's frames run concurrently). The
// cache's lock guards its table and is held only for one lookup or one store, never while a file
// is read: two threads that miss together both read the file, and the later store wins.

#include <QImage>
#include <QString>

#include <mutex>
#include <optional>
#include <unordered_map>

namespace nembor {

class LogoRenderer {
public:
    // The picture of the file at `location`, upright, in the picture toolkit's format; absent when
    // the file cannot be read as a picture (nothing is cached then, so the next call tries again).
    static std::optional<QImage> image(const QString& location);

    class Cache {
    public:
        static Cache& shared();

        std::optional<QImage> lookup(const QString& location) const;
        // Empties the whole table first when it holds more than `bound` pictures.
        void store(const QString& location, const QImage& picture);
        std::size_t count() const;
        void clear();

        static constexpr std::size_t bound = 20;

    private:
        mutable std::mutex lock;
        std::unordered_map<QString, QImage> images; // guarded by lock
    };
};

} // namespace nembor
