#include "platform/image/PicturePool.h"

#include "platform/core/LargeMemory.h"
#include "platform/image/PictureBuffer.h"

#include <algorithm>
#include <new>

namespace nembor::image {

QImage PicturePool::take(QSize size) {
    const qsizetype stride = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(std::max(size.height(), 0));
    if (size.isEmpty() || bytes / 4 / std::size_t(size.width()) != std::size_t(size.height())) return {};
    Block* block = reuse(bytes);
    if (!block) {
        auto* memory = static_cast<uchar*>(allocateLarge(bytes));
        if (!memory) return {};
        block = new (std::nothrow) Block{this, memory, bytes};
        if (!block) {
            freeLarge(memory, bytes);
            return {};
        }
    }
    return QImage(block->memory, size.width(), size.height(), stride, pictureFormat, &PicturePool::giveBack,
                  block);
}

PicturePool::Block::~Block() {
    freeLarge(memory, bytes);
}

PicturePool::Block* PicturePool::reuse(std::size_t bytes) {
    // The smallest free block that holds the picture and wastes at most a quarter of itself: the
    // parts of a screen held still differ by a row or a column from one frame to the next.
    const std::lock_guard guard(lock);
    auto best = free.end();
    for (auto it = free.begin(); it != free.end(); ++it)
        if ((*it)->bytes >= bytes && (*it)->bytes - bytes <= (*it)->bytes / 4 &&
            (best == free.end() || (*it)->bytes < (*best)->bytes))
            best = it;
    if (best == free.end()) return nullptr;
    Block* found = *best;
    free.erase(best);
    freeBytes -= found->bytes;
    return found;
}

void PicturePool::giveBack(void* info) {
    auto* block = static_cast<Block*>(info);
    PicturePool& pool = *block->pool;
    const std::lock_guard guard(pool.lock);
    // Blocks of another size than the one given back go first.
    for (auto it = pool.free.begin();
         it != pool.free.end() && pool.freeBytes + block->bytes > pool.keptBytes;) {
        if ((*it)->bytes == block->bytes) {
            ++it;
            continue;
        }
        pool.freeBytes -= (*it)->bytes;
        delete *it;
        it = pool.free.erase(it);
    }
    if (pool.freeBytes + block->bytes > pool.keptBytes) {
        delete block;
        return;
    }
    pool.free.push_back(block);
    pool.freeBytes += block->bytes;
}

} // namespace nembor::image
