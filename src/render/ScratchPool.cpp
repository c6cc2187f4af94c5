#include "render/ScratchPool.h"

#include <QThread>

#include <algorithm>

namespace nembor {

QImage pictureOver(PicturePixels& storage, QSize size) {
    if (size.isEmpty()) return {};
    const std::size_t needed = std::size_t(size.width()) * std::size_t(size.height());
    if (storage.capacity() < needed) {
        // Grown with half as much again to spare, so that the sizes of a zoom creeping up take few
        // new blocks; the old pixels are not carried over, and their block goes first.
        PicturePixels().swap(storage);
        storage.reserve(needed + needed / 2);
    }
    if (storage.size() < needed) storage.resize(needed);
    return QImage(reinterpret_cast<uchar*>(storage.data()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

ScratchPool& ScratchPool::shared() {
    static ScratchPool pool;
    return pool;
}

std::unique_ptr<Scratch> ScratchPool::take() {
    {
        const std::lock_guard guard(lock);
        if (!free.empty()) {
            std::unique_ptr<Scratch> kept = std::move(free.back());
            free.pop_back();
            return kept;
        }
    }
    return std::make_unique<Scratch>();
}

void ScratchPool::give(std::unique_ptr<Scratch> scratch) {
    // One kept a core the process may run on (its CPU set or taskset), not a core of the machine.
    const std::size_t bound = std::size_t(std::max(1, QThread::idealThreadCount()));
    const std::lock_guard guard(lock);
    if (free.size() < bound) free.push_back(std::move(scratch));
}

} // namespace nembor
