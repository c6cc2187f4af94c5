#include "recording/KeyTimingMonitor.h"

#include "platform/input/RawInputMonitor.h"

#include <QCoreApplication>

namespace nembor {

namespace {

bool& acceptsPostedKeys() {
    static bool accept = false;
    return accept;
}

// X key symbols (as in <X11/keysymdef.h>) of the keys with a kind of their own.
namespace keysym {
constexpr std::uint32_t space = 0x0020;
constexpr std::uint32_t backSpace = 0xff08;
constexpr std::uint32_t returnKey = 0xff0d;
constexpr std::uint32_t keypadEnter = 0xff8d;
constexpr std::uint32_t deleteKey = 0xffff;
} // namespace keysym

} // namespace

KeyTimingMonitor::KeyTimingMonitor(bool notesTyping, bool notesShortcuts)
    : notesTyping_(notesTyping), notesShortcuts_(notesShortcuts) {}

KeyTimingMonitor::~KeyTimingMonitor() = default;

std::unique_ptr<KeyTimingMonitor> KeyTimingMonitor::create(bool notesTyping, bool notesShortcuts) {
    std::unique_ptr<KeyTimingMonitor> monitor(new KeyTimingMonitor(notesTyping, notesShortcuts));
    KeyTimingMonitor* raw = monitor.get();
    auto listener = RawInputMonitor::watchKeys([raw](const KeyEvent& e) { raw->handle(e); });
    if (!listener) return nullptr;
    monitor->monitor_ = std::move(*listener);
    return monitor;
}

void KeyTimingMonitor::pause() {
    paused_ = true;
    if (monitor_) monitor_->setEnabled(false);
}

void KeyTimingMonitor::resume() {
    paused_ = false;
    if (monitor_) monitor_->setEnabled(true);
}

void KeyTimingMonitor::stop() {
    monitor_.reset();
}

void KeyTimingMonitor::handle(const KeyEvent& event) {
    if (paused_ || event.repeat) return;
    if (event.synthetic && !acceptsPostedKeys()) return;
    record(event);
}

void KeyTimingMonitor::record(const KeyEvent& event) {
    const double t = uptimeSeconds();
    if (notesTyping_) keys_.push_back(KeyPress{t, kindOf(event.keysym)});
    if (!notesShortcuts_) return;
    const ShortcutPress::Modifiers held{event.held.control, event.held.option, event.held.shift,
                                        event.held.command};
    if (auto text = ShortcutPress::displayText(held, event.keysym, event.text))
        shortcuts_.push_back(ShortcutPress{t, std::move(*text)});
}

KeyPress::Kind KeyTimingMonitor::kindOf(std::uint32_t sym) {
    switch (sym) {
    case keysym::returnKey:
    case keysym::keypadEnter:
        return KeyPress::Kind::returnKey;
    case keysym::space:
        return KeyPress::Kind::space;
    case keysym::backSpace:
    case keysym::deleteKey:
        return KeyPress::Kind::deleteKey;
    default:
        return KeyPress::Kind::letter;
    }
}

QString KeyTimingMonitor::privacyNote() {
    //: Beside the switches that record typing and keyboard shortcuts.
    return QCoreApplication::translate(
        "KeyTimingMonitor",
        "Keys are noted only while a video is recorded, and only as the kind of key (letter, "
        "space, return or delete) and as shortcuts with Ctrl or Super, never the characters "
        "you type.");
}

void KeyTimingMonitor::setAcceptsPostedKeys(bool accept) {
    acceptsPostedKeys() = accept;
}

} // namespace nembor
