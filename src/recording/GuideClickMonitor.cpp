#include "recording/GuideClickMonitor.h"

#include "platform/input/RawInputMonitor.h"

namespace nembor {

GuideClickMonitor::GuideClickMonitor(OnPress onPress) : onPress_(std::move(onPress)) {}
GuideClickMonitor::~GuideClickMonitor() = default;

void GuideClickMonitor::start() {
    if (monitor_) return;
    auto monitor = RawInputMonitor::watchPointer([this](const PointerEvent& e) { handle(e); });
    if (monitor) monitor_ = std::move(*monitor);
}

void GuideClickMonitor::stop() {
    monitor_.reset();
}

void GuideClickMonitor::handle(const PointerEvent& event) {
    if (event.action != PointerEvent::Action::press || event.onOwnWindow) return;
    const Click::Button button = event.button == 3   ? Click::Button::right
                                 : event.button == 1 ? Click::Button::left
                                                     : Click::Button::other;
    if (onPress_) onPress_(event.location, event.time, button);
}

} // namespace nembor
