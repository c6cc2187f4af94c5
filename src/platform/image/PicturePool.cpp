#include "platform/image/PicturePool.h"

#include "platform/core/LargeMemory.h"
#include "platform/image/PaddedPicture.h"
#include "platform/image/PictureBuffer.h"

#include <algorithm>
#include <new>

namespace nembor::image {

QImage PicturePool::take(QSize size) {
    const qsizetype stride = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(std::max(size.height(), 0));
    if (size.isEmpty() || bytes / 4 / std::size_t(size.width()) != std::size_t(size.height()) ||
        bytes > std::size_t(-1) / 4)
        return {};
    Block* block = reuse(bytes);
    if (!block) {
        const std::size_t capacity = largeCapacity(std::max(2 * bytes, bytes + paddedPictureTail));
        auto* memory = static_cast<uchar*>(allocateLarge(capacity));
        if (!memory) return {};
        block = new (std::nothrow) Block{this, memory, capacity, bytes};
        if (!block) {
            freeLarge(memory, capacity);
            return {};
        }
    }
    block->used = std::max(block->used, bytes);
    return QImage(block->memory, size.width(), size.height(), stride, pictureFormat, &PicturePool::giveBack,
                  block);
}

PicturePool::~PicturePool() {
    for (Block* block : free)
        delete block;
}

PicturePool::Block::~Block() {
    freeLarge(memory, capacity);
}

PicturePool::Block* PicturePool::reuse(std::size_t bytes) {
    // A free block that holds the picture and has not written more than twice its bytes: the one
    // whose written part covers the picture most closely, or else the one that covers most of it
    // (fewest fresh pages). A still screen's part differs by a row or a column from one frame to the
    // next; a zooming screen's grows or shrinks a little every frame.
    const std::lock_guard guard(lock);
    auto best = free.end();
    const auto better = [bytes](const Block* a, const Block* b) {
        const bool aCovers = a->used >= bytes;
        if (aCovers != (b->used >= bytes)) return aCovers;
        return aCovers ? a->used < b->used : a->used > b->used;
    };
    for (auto it = free.begin(); it != free.end(); ++it)
        if ((*it)->capacity >= bytes + paddedPictureTail && (*it)->used <= 2 * bytes &&
            (best == free.end() || better(*it, *best)))
            best = it;
    if (best == free.end()) return nullptr;
    Block* found = *best;
    free.erase(best);
    freeBytes -= found->used;
    return found;
}

void PicturePool::giveBack(void* info) {
    auto* block = static_cast<Block*>(info);
    PicturePool& pool = *block->pool;
    const std::lock_guard guard(pool.lock);
    // The blocks given back longest ago go first.
    auto kept = pool.free.begin();
    while (kept != pool.free.end() && pool.freeBytes + block->used > pool.keptBytes) {
        pool.freeBytes -= (*kept)->used;
        delete *kept;
        ++kept;
    }
    pool.free.erase(pool.free.begin(), kept);
    if (pool.freeBytes + block->used > pool.keptBytes) {
        delete block;
        return;
    }
    pool.free.push_back(block);
    pool.freeBytes += block->used;
}

} // namespace nembor::image
