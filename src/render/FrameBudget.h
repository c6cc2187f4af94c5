#pragma once

// A bound on the frames that render at once, counted in output pixels: every frame in progress
// holds several working pictures of its output size, so a few 4K frames hold as much memory as
// many smaller ones. A frame waits while the frames in progress and it would pass the budget; a
// frame larger than the whole budget still renders, alone.
//
// Threads: any thread may enter and leave; the lock guards the count only and is never held
// while a frame renders.

#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace nembor {

class FrameBudget {
public:
    // Two 3840 × 2160 frames at once (eight at 1920 × 1080, eleven at 1600 × 900). A 4K frame's
    // working pictures take up to about 250 MB, and the heaps keep some of what frames dropped,
    // so rendering at 4K on every core stays near 1 GB.
    static constexpr std::int64_t defaultPixels = std::int64_t(2) * 3840 * 2160;

    explicit FrameBudget(std::int64_t pixels) : budget(pixels) {}
    FrameBudget(const FrameBudget&) = delete;
    FrameBudget& operator=(const FrameBudget&) = delete;

    // The budget of the frame renderer of the process.
    static FrameBudget& shared();

    // Waits until a frame of `size` fits, then counts it in; leave() with the same size.
    void enter(QSize size);
    void leave(QSize size);

    // The pixels of the frames in progress.
    std::int64_t inUse() const;

    // How many frames of `size` render at once at most (at least one).
    int framesAtOnce(QSize size) const;

    // Holds a frame's place for as long as it lives.
    class Place {
    public:
        Place(FrameBudget& budget, QSize size) : owner(budget), held(size) { owner.enter(held); }
        ~Place() { owner.leave(held); }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

    private:
        FrameBudget& owner;
        QSize held;
    };

private:
    static std::int64_t pixelsOf(QSize size);

    const std::int64_t budget;
    mutable std::mutex lock;
    std::condition_variable freed;
    std::int64_t used = 0; // guarded by lock
};

} // namespace nembor
