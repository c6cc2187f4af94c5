#include "platform/input/OwnWindows.h"

namespace nembor::OwnWindows {

namespace {
std::set<std::uint32_t>& windows() {
    static std::set<std::uint32_t> ids;
    return ids;
}
} // namespace

void add(std::uint32_t windowId) {
    windows().insert(windowId);
}
void remove(std::uint32_t windowId) {
    windows().erase(windowId);
}
bool contains(std::uint32_t windowId) {
    return windows().contains(windowId);
}
bool empty() {
    return windows().empty();
}

} // namespace nembor::OwnWindows
