#pragma once

// The project's logo picture for the frame renderer, read from its file once and then served from
// a small process-wide cache.
//
// image() may be called from any thread at once (the compositor's frames run concurrently). The
// cache's lock is held only for one lookup or one store, never while a file is read: two threads
// that miss together both read the file, and the later store wins.

#include "platform/core/BoundedCache.h"

#include <QImage>
#include <QString>

#include <optional>

namespace nembor {

class LogoRenderer {
public:
    // The picture of the file at `location`, upright, in the picture toolkit's format; absent when
    // the file cannot be read as a picture (nothing is cached then, so the next call tries again).
    static std::optional<QImage> image(const QString& location);

    // The pictures read so far by location; emptied whole before a store once it holds more
    // than 20.
    static constexpr std::size_t cacheBound = 20;
    using Cache = BoundedCache<QString, QImage>;
    static Cache& cache();
};

} // namespace nembor
