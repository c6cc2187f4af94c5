#include "render/FrameBudget.h"

#include <algorithm>
#include <limits>

namespace nembor {

FrameBudget& FrameBudget::shared() {
    static FrameBudget budget(defaultPixels);
    return budget;
}

std::int64_t FrameBudget::pixelsOf(QSize size) {
    return std::int64_t(std::max(size.width(), 0)) * std::max(size.height(), 0);
}

void FrameBudget::enter(QSize size) {
    const std::int64_t pixels = pixelsOf(size);
    std::unique_lock guard(lock);
    freed.wait(guard, [&] { return used == 0 || used + pixels <= budget; });
    used += pixels;
}

void FrameBudget::leave(QSize size) {
    {
        const std::lock_guard guard(lock);
        used -= pixelsOf(size);
    }
    freed.notify_all();
}

int FrameBudget::framesAtOnce(QSize size) const {
    const std::int64_t pixels = pixelsOf(size);
    if (pixels <= 0) return std::numeric_limits<int>::max();
    return int(std::clamp<std::int64_t>(budget / pixels, 1, std::numeric_limits<int>::max()));
}

std::int64_t FrameBudget::inUse() const {
    const std::lock_guard guard(lock);
    return used;
}

} // namespace nembor
