#include "platform/input/OwnWindows.h"

#include <mutex>

namespace nembor::OwnWindows {

namespace {
std::mutex lock;
std::set<std::uint32_t> ids; // guarded by lock
} // namespace

void add(std::uint32_t windowId) {
    std::lock_guard guard(lock);
    ids.insert(windowId);
}

void remove(std::uint32_t windowId) {
    std::lock_guard guard(lock);
    ids.erase(windowId);
}

bool contains(std::uint32_t windowId) {
    std::lock_guard guard(lock);
    return ids.contains(windowId);
}

bool empty() {
    std::lock_guard guard(lock);
    return ids.empty();
}

} // namespace nembor::OwnWindows
