#include "recording/AddStepHotKey.h"

#include "platform/input/HotKeyGrab.h"

namespace nembor {

AddStepHotKey::~AddStepHotKey() = default;

std::unique_ptr<AddStepHotKey> AddStepHotKey::registerHotKey(std::function<void()> action) {
    const HeldModifiers modifiers{.control = true, .option = true, .shift = false, .command = true};
    auto grab = HotKeyGrab::grab(HotKeyGrab::keycodeS, modifiers, std::move(action));
    if (!grab) return nullptr;
    std::unique_ptr<AddStepHotKey> hotKey(new AddStepHotKey);
    hotKey->grab_ = std::move(*grab);
    return hotKey;
}

void AddStepHotKey::unregisterHotKey() {
    grab_.reset();
}

void AddStepHotKey::readPending() {
    if (grab_) grab_->readPending();
}

} // namespace nembor
