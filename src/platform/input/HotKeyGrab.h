#pragma once

// A global keyboard shortcut: an X passive grab of one key with its modifiers on the root window,
// also with Caps Lock and Num Lock on so that those do not hide it. Another program that holds the
// same grab refuses ours: then there is no hot key.
//
// Made, used and destroyed on one thread that runs a Qt event loop (the main thread); the action
// runs there, once per press (auto-repeat does not run it again). Destroying the grab releases it.

#include "platform/input/InputEvents.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace nembor {

class HotKeyGrab {
public:
    // The X key code of the key in the S position (XKB name AC02), whatever the layout types there.
    static constexpr std::uint32_t keycodeS = 39;

    static std::expected<std::unique_ptr<HotKeyGrab>, InputError>
    grab(std::uint32_t keycode, HeldModifiers modifiers, std::function<void()> action);
    ~HotKeyGrab();
    HotKeyGrab(const HotKeyGrab&) = delete;
    HotKeyGrab& operator=(const HotKeyGrab&) = delete;

    // Handles the presses the server has sent so far without waiting for the event loop.
    void readPending();

    struct Impl;

private:
    explicit HotKeyGrab(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace nembor
