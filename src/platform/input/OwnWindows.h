#pragma once

// The X windows of this process that input monitors must not report presses on (the control
// bar, the countdown): a window registers itself while it is shown. X reports every press to a
// raw-event listener, also those on our own windows; the monitors drop those.
//
// Registered on the main thread; the input monitors' reader threads look windows up. Guarded by
// one lock.

#include <cstdint>
#include <set>

namespace nembor::OwnWindows {

void add(std::uint32_t windowId);
void remove(std::uint32_t windowId);
bool contains(std::uint32_t windowId);
bool empty();

} // namespace nembor::OwnWindows
