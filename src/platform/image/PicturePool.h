#pragma once

// Pictures whose memory comes from a pool and goes back to it when a picture's last copy is
// dropped, for pictures made again for every frame: fresh memory's pages fault on first touch,
// which costs more than the work of many frames' pixels. Each block is mapped twice as large as the
// picture it was made for (address space only: a page is resident once written), so a picture that
// grows from frame to frame, a zooming screen's, still fits a block given back. The pool keeps up
// to a set number of bytes of free memory, counted by what the blocks' pictures have written, and
// only ever memory it handed out, so it never holds more than the most that was in use at once.
// Every picture's memory starts on a 64-byte boundary and has paddedPictureTail spare bytes after
// its last line, so FFmpeg's converters may write into it (see PaddedPicture.h).
//
// Threads: take() from any thread; a picture may be dropped on any thread. The pool must outlive
// every picture it gave out: make it once and never destroy it.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <mutex>
#include <vector>

namespace nembor::image {

class PicturePool {
public:
    explicit PicturePool(std::size_t kept) : keptBytes(kept) {}
    // The free blocks go with the pool; pictures still out must not outlive it.
    ~PicturePool();
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // A picture of `size` in the toolkit's format with undefined pixels, or a null one for an empty
    // size or when there is no memory.
    QImage take(QSize size);

private:
    struct Block {
        PicturePool* pool;
        uchar* memory;        // from allocateLarge
        std::size_t capacity; // its largeCapacity
        std::size_t used;     // the most bytes a picture of it has held: what is resident
        ~Block();
    };

    Block* reuse(std::size_t bytes);
    static void giveBack(void* info);

    const std::size_t keptBytes;
    std::mutex lock;
    std::vector<Block*> free;  // guarded by lock
    std::size_t freeBytes = 0; // guarded by lock
};

} // namespace nembor::image
