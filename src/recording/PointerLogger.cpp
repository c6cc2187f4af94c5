#include "recording/PointerLogger.h"

#include "platform/input/RawInputMonitor.h"
#include "platform/input/WindowList.h"

namespace nembor {

namespace {
Click::Button buttonOf(int xButton) {
    switch (xButton) {
    case 1:
        return Click::Button::left;
    case 3:
        return Click::Button::right;
    default:
        return Click::Button::other;
    }
}
} // namespace

PointerLogger::PointerLogger(Area area) : area_(std::move(area)) {}
PointerLogger::~PointerLogger() = default;

void PointerLogger::start() {
    if (monitor_) return;
    if (const auto location = RawInputMonitor::pointerLocation())
        record(std::nullopt, *location, uptimeSeconds());
    auto monitor = RawInputMonitor::watchPointer([this](const PointerEvent& e) { handle(e); });
    if (monitor) monitor_ = std::move(*monitor);
}

void PointerLogger::stop() {
    monitor_.reset();
}

void PointerLogger::handle(const PointerEvent& event) {
    if (event.onOwnWindow) return;
    switch (event.action) {
    case PointerEvent::Action::scroll:
        if (scrolls_.empty() || event.time - scrolls_.back() >= scrollInterval)
            scrolls_.push_back(event.time);
        return;
    case PointerEvent::Action::press:
        record(buttonOf(event.button), event.location, event.time);
        return;
    case PointerEvent::Action::release:
    case PointerEvent::Action::motion:
        record(std::nullopt, event.location, event.time);
        return;
    }
}

void PointerLogger::record(std::optional<Click::Button> button, QPointF location, double time) {
    const auto area = area_ ? area_() : std::nullopt;
    if (!area || !(area->width() > 0) || !(area->height() > 0)) return;
    const double x = (location.x() - area->left()) / area->width();
    const double y = (location.y() - area->top()) / area->height();
    samples_.push_back(PointerSample{time, x, y});
    if (!button) return;
    const Click click{time, x, y, *button};
    clicks_.push_back(click);
    if (onPress) onPress(click);
}

std::optional<QRectF> PointerLogger::windowBounds(std::uint32_t window) {
    WindowList* list = WindowList::shared();
    return list ? list->bounds(window) : std::nullopt;
}

} // namespace nembor
