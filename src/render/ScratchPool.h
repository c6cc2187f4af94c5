#pragma once

// The frame-sized working pictures of one screen scene with several motion samples. Mapping fresh
// pages for them on every frame costs page faults and, with several frames rendering at once,
// unmapping serialises the threads; so finished scenes hand theirs back to a small pool for the
// next one. Their pixels never leave the scene that holds them.
//
// Threads: take() and give() may be called from any thread; the pool's lock guards its free list
// only. A Scratch belongs to one scene at a time.

#include "platform/core/LargeMemory.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nembor {

// Pixels of a whole working picture, in memory that faults in a huge page at a time.
using PicturePixels = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;

struct Scratch {
    PicturePixels frame;                // the samples, drawn a band of rows at a time, or a cursor layer
    PicturePixels part;                 // the screen's part, resampled to the screen picture's size
    PicturePixels blurredPixels;        // memory for `blurred`
    QImage blurred;                     // the screen part blurred
    PicturePixels base;                 // the blurred screen part over its shadow
    std::vector<std::uint32_t> warped;  // a picture warped into the output, before it is laid over
    std::vector<PicturePixels> cursors; // the cursor of each tilted sample
    std::vector<std::uint16_t> sums;    // the average of a band of the samples, or of the cursor layers
};

// A picture of `size` in the toolkit's format over `storage`, which grows but never shrinks: a
// working picture whose size changes from frame to frame keeps its memory. Its pixels are
// undefined. Valid until `storage` grows again.
QImage pictureOver(PicturePixels& storage, QSize size);

class ScratchPool {
public:
    // The pool of the process.
    static ScratchPool& shared();

    // A set from the pool, or a new empty one when the pool has none.
    std::unique_ptr<Scratch> take();

    // Keeps at most one set per core; the rest is released.
    void give(std::unique_ptr<Scratch> scratch);

private:
    std::mutex lock;
    std::vector<std::unique_ptr<Scratch>> free; // guarded by lock
};

// A scratch set from the shared pool, handed back when the lease ends.
class ScratchLease {
public:
    ScratchLease() : held(ScratchPool::shared().take()) {}
    ~ScratchLease() { ScratchPool::shared().give(std::move(held)); }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch* operator->() const { return held.get(); }
    Scratch& operator*() const { return *held; }

private:
    std::unique_ptr<Scratch> held;
};

} // namespace nembor
