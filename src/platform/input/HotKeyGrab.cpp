#include "platform/input/HotKeyGrab.h"

#include "platform/input/x11/XConnection.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon.h>

namespace nembor {

namespace {

struct ModifierMasks {
    std::uint16_t alt = XCB_MOD_MASK_1;
    std::uint16_t super = XCB_MOD_MASK_4;
    std::uint16_t numLock = XCB_MOD_MASK_2;
};

// Which of the eight modifiers carries Alt, Super and Num Lock in the server's current mapping.
ModifierMasks modifierMasks(xcb_connection_t* x) {
    ModifierMasks masks;
    x11::Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(x, xcb_get_modifier_mapping(x), nullptr));
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(xcb_key_symbols_alloc(x),
                                                                             xcb_key_symbols_free);
    if (!mapping || !symbols) return masks;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    bool foundAlt = false, foundSuper = false, foundNum = false;
    for (int mod = 3; mod < 8; ++mod) { // Mod1 .. Mod5
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t code = codes[mod * perModifier + k];
            if (code == 0) continue;
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols.get(), code, 0);
            const auto mask = std::uint16_t(1u << mod);
            if (!foundAlt && (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R))
                masks.alt = mask, foundAlt = true;
            if (!foundSuper && (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R))
                masks.super = mask, foundSuper = true;
            if (!foundNum && sym == XKB_KEY_Num_Lock) masks.numLock = mask, foundNum = true;
        }
    }
    return masks;
}

} // namespace

struct HotKeyGrab::Impl {
    x11::Connection connection;
    xcb_keycode_t keycode = 0;
    std::vector<std::uint16_t> grabbed; // modifier sets grabbed, released at the end
    std::function<void()> action;
    std::unique_ptr<QSocketNotifier> notifier;
    std::optional<xcb_timestamp_t> lastRelease;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl() {
        *alive = false;
        if (notifier) {
            notifier->setEnabled(false);
            QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
            notifier.release()->deleteLater();
        }
        for (std::uint16_t mods : grabbed)
            xcb_ungrab_key(connection.get(), keycode, connection.root, mods);
        if (connection.get()) xcb_flush(connection.get());
    }

    void readPending() {
        const std::shared_ptr<bool> stillAlive = alive;
        while (*stillAlive) {
            x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection.get())};
            if (!event) break;
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_RELEASE) {
                lastRelease = reinterpret_cast<xcb_key_release_event_t*>(event.get())->time;
            } else if (type == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event.get());
                // Auto-repeat sends a release and a press with the same time; only a new press counts.
                const bool repeat = lastRelease && *lastRelease == press->time;
                if (press->detail == keycode && !repeat && action) action();
            }
        }
    }
};

HotKeyGrab::HotKeyGrab(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
HotKeyGrab::~HotKeyGrab() = default;

std::expected<std::unique_ptr<HotKeyGrab>, InputError>
HotKeyGrab::grab(std::uint32_t keycode, HeldModifiers modifiers, std::function<void()> action) {
    auto c = x11::connect();
    if (!c) return std::unexpected(c.error());
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(*c);
    impl->keycode = xcb_keycode_t(keycode);
    impl->action = std::move(action);
    xcb_connection_t* x = impl->connection.get();

    const ModifierMasks masks = modifierMasks(x);
    std::uint16_t base = 0;
    if (modifiers.control) base |= XCB_MOD_MASK_CONTROL;
    if (modifiers.shift) base |= XCB_MOD_MASK_SHIFT;
    if (modifiers.option) base |= masks.alt;
    if (modifiers.command) base |= masks.super;
    std::vector<std::uint16_t> variants{base, std::uint16_t(base | XCB_MOD_MASK_LOCK)};
    if (masks.numLock != XCB_MOD_MASK_LOCK && !(base & masks.numLock)) {
        variants.push_back(std::uint16_t(base | masks.numLock));
        variants.push_back(std::uint16_t(base | masks.numLock | XCB_MOD_MASK_LOCK));
    }
    for (std::uint16_t mods : variants) {
        x11::Reply<xcb_generic_error_t> error(
            xcb_request_check(x, xcb_grab_key_checked(x, 1, impl->connection.root, mods, impl->keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        if (error) {
            qCInfo(lcInput) << "the hot key is held by another program; X error" << error->error_code;
            //: Shown when the add-step keyboard shortcut cannot be used during a recording.
            return std::unexpected(InputError{QCoreApplication::translate(
                "InputLayer", "Another program already uses the keyboard shortcut.")});
        }
        impl->grabbed.push_back(mods);
    }

    Impl* raw = impl.get();
    impl->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x), QSocketNotifier::Read);
    QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, impl->notifier.get(),
                     [raw] { raw->readPending(); });
    return std::unique_ptr<HotKeyGrab>(new HotKeyGrab(std::move(impl)));
}

void HotKeyGrab::readPending() {
    d->readPending();
}

} // namespace nembor
