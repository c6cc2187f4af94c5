#include "platform/input/RawInputMonitor.h"

#include "platform/input/OwnWindows.h"
#include "platform/input/x11/XConnection.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace nembor {

namespace {

enum class Watch { pointer, keys };

InputError noXInput() {
    //: Shown when recording cannot watch the pointer or the keyboard.
    return InputError{
        QCoreApplication::translate("InputLayer", "The X server does not offer the input extension.")};
}

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

HeldModifiers modifierOf(xcb_keysym_t sym) {
    HeldModifiers m;
    switch (sym) {
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        m.control = true;
        break;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
        m.option = true;
        break;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        m.shift = true;
        break;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
    case XKB_KEY_Hyper_L:
    case XKB_KEY_Hyper_R:
        m.command = true;
        break;
    default:
        break;
    }
    return m;
}

QString textOf(xcb_keysym_t sym) {
    const std::uint32_t code = xkb_keysym_to_utf32(sym);
    if (code == 0) return {};
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

} // namespace

struct RawInputMonitor::Impl {
    Watch watch = Watch::pointer;
    x11::Connection connection;
    std::uint8_t xiOpcode = 0;
    // Read on the reader thread only, once it runs.
    std::set<std::uint16_t> xtestDevices;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> keySymbols;
    std::set<xcb_keycode_t> heldKeys;

    // Main thread only.
    PointerHandler onPointer;
    KeyHandler onKey;
    // False once the monitor is gone; events already on their way to the main thread check it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    std::atomic<bool> enabled{true};
    int wakeFd = -1;
    std::thread reader;

    // A move read but not reported yet: moves are reported once the events read with them are.
    struct PendingMotion {
        double time = 0;
        bool synthetic = false;
    };
    std::optional<PendingMotion> pendingMotion;

    ~Impl() {
        *alive = false;
        if (reader.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
            reader.join();
        }
        if (wakeFd >= 0) ::close(wakeFd);
    }

    std::optional<InputError> open();
    void run();
    void readPending();
    void handleRaw(const xcb_input_raw_button_press_event_t* e);
    void reportPointer(PointerEvent::Action action, int button, double time, bool synthetic);
    void flushMotion();
    void handleKey(const xcb_input_raw_key_press_event_t* e, bool press);
    xcb_keysym_t symbolOf(xcb_keycode_t code) const {
        return keySymbols ? xcb_key_symbols_get_keysym(keySymbols.get(), code, 0) : XCB_NO_SYMBOL;
    }

    // Hands an event to the main thread's handler, unless the monitor is gone by then.
    template <class Event, class Handler> void deliver(Event event, Handler Impl::*handler) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, guard = alive, event = std::move(event), handler] {
                if (*guard && (this->*handler)) (this->*handler)(event);
            },
            Qt::QueuedConnection);
    }
};

namespace {
// The XInput extension's opcode when the server offers version 2.1 or later.
std::optional<std::uint8_t> xinput2Opcode(xcb_connection_t* x) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x, &xcb_input_id);
    if (!ext || !ext->present) return std::nullopt;
    x11::Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(x, xcb_input_xi_query_version(x, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return std::nullopt;
    return ext->major_opcode;
}
} // namespace

bool RawInputMonitor::isAvailable() {
    auto c = x11::connect();
    return c && xinput2Opcode(c->get()).has_value();
}

std::optional<InputError> RawInputMonitor::Impl::open() {
    auto c = x11::connect();
    if (!c) return c.error();
    connection = std::move(*c);
    xcb_connection_t* x = connection.get();

    const auto opcode = xinput2Opcode(x);
    if (!opcode) return noXInput();
    xiOpcode = *opcode;

    // Programs post events through the XTest devices; those events are marked synthetic.
    x11::Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(x, xcb_input_xi_query_device(x, XCB_INPUT_DEVICE_ALL), nullptr));
    if (devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (name.contains("XTEST")) xtestDevices.insert(it.data->deviceid);
        }
    }

    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = watch == Watch::pointer
                    ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                          XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE
                    : XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    x11::Reply<xcb_generic_error_t> error(
        xcb_request_check(x, xcb_input_xi_select_events_checked(x, connection.root, 1, &mask.head)));
    if (error) return noXInput();

    if (watch == Watch::keys) keySymbols.reset(xcb_key_symbols_alloc(x));

    wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) return noXInput();
    reader = std::thread([this] { run(); });
    return std::nullopt;
}

void RawInputMonitor::Impl::run() {
    xcb_connection_t* x = connection.get();
    pollfd watched[2] = {{xcb_get_file_descriptor(x), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        readPending();
        if (xcb_connection_has_error(x)) {
            qCWarning(lcInput) << "the input connection to the X server broke";
            return;
        }
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
        if (watched[1].revents) return;
    }
}

void RawInputMonitor::Impl::readPending() {
    xcb_connection_t* x = connection.get();
    // Asking where the pointer is reads the socket and queues the events that came meanwhile
    // inside xcb, where waiting on the socket would not see them: the loop ends only when the
    // last thing done on the connection found nothing more.
    for (;;) {
        x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(x)};
        if (!event) {
            if (!pendingMotion) return;
            flushMotion();
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            if (keySymbols)
                xcb_refresh_keyboard_mapping(keySymbols.get(),
                                             reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
            continue;
        }
        if (type != XCB_GE_GENERIC) continue;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension != xiOpcode) continue;
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
        switch (generic->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
            handleKey(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event.get()), true);
            break;
        case XCB_INPUT_RAW_KEY_RELEASE:
            handleKey(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event.get()), false);
            break;
        case XCB_INPUT_RAW_MOTION:
            pendingMotion = PendingMotion{x11::hostTime(raw->time), xtestDevices.contains(raw->sourceid)};
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            handleRaw(raw);
            break;
        default:
            break;
        }
    }
}

void RawInputMonitor::Impl::handleRaw(const xcb_input_raw_button_press_event_t* e) {
    flushMotion();
    const bool press = e->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
    const int button = int(e->detail);
    const bool wheel = button >= 4 && button <= 7;
    if (wheel && !press) return;
    const auto action = wheel ? PointerEvent::Action::scroll
                              : (press ? PointerEvent::Action::press : PointerEvent::Action::release);
    reportPointer(action, button, x11::hostTime(e->time), xtestDevices.contains(e->sourceid));
}

void RawInputMonitor::Impl::flushMotion() {
    if (!pendingMotion) return;
    const PendingMotion m = *pendingMotion;
    pendingMotion.reset();
    reportPointer(PointerEvent::Action::motion, 0, m.time, m.synthetic);
}

void RawInputMonitor::Impl::reportPointer(PointerEvent::Action action, int button, double time,
                                          bool synthetic) {
    if (!enabled) return;
    const bool checkOwn = !OwnWindows::empty();
    const auto place = x11::pointerPlace(connection.get(), connection.root, checkOwn);
    if (!place) return;
    PointerEvent event;
    event.action = action;
    event.button = button;
    event.location = place->location;
    event.time = time;
    event.synthetic = synthetic;
    for (xcb_window_t w : place->chain)
        if (OwnWindows::contains(w)) event.onOwnWindow = true;
    deliver(event, &Impl::onPointer);
}

void RawInputMonitor::Impl::handleKey(const xcb_input_raw_key_press_event_t* e, bool press) {
    const auto code = xcb_keycode_t(e->detail);
    if (!press) {
        heldKeys.erase(code);
        return;
    }
    KeyEvent event;
    event.repeat = !heldKeys.insert(code).second;
    if (!enabled) return;
    event.keycode = code;
    event.keysym = symbolOf(code);
    event.text = textOf(event.keysym);
    for (xcb_keycode_t held : heldKeys) {
        if (held == code) continue;
        const HeldModifiers m = modifierOf(symbolOf(held));
        event.held.control |= m.control;
        event.held.option |= m.option;
        event.held.shift |= m.shift;
        event.held.command |= m.command;
    }
    event.synthetic = xtestDevices.contains(e->sourceid);
    event.time = x11::hostTime(e->time);
    deliver(std::move(event), &Impl::onKey);
}

RawInputMonitor::RawInputMonitor(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
RawInputMonitor::~RawInputMonitor() = default;

std::expected<std::unique_ptr<RawInputMonitor>, InputError>
RawInputMonitor::watchPointer(PointerHandler handler) {
    auto impl = std::make_unique<Impl>();
    impl->watch = Watch::pointer;
    impl->onPointer = std::move(handler);
    if (auto error = impl->open()) {
        qCWarning(lcInput) << "cannot watch the pointer:" << error->message;
        return std::unexpected(*error);
    }
    return std::unique_ptr<RawInputMonitor>(new RawInputMonitor(std::move(impl)));
}

std::expected<std::unique_ptr<RawInputMonitor>, InputError> RawInputMonitor::watchKeys(KeyHandler handler) {
    auto impl = std::make_unique<Impl>();
    impl->watch = Watch::keys;
    impl->onKey = std::move(handler);
    if (auto error = impl->open()) {
        qCWarning(lcInput) << "cannot watch the keyboard:" << error->message;
        return std::unexpected(*error);
    }
    return std::unique_ptr<RawInputMonitor>(new RawInputMonitor(std::move(impl)));
}

std::optional<QPointF> RawInputMonitor::pointerLocation() {
    static std::optional<x11::Connection> shared;
    if (!shared || xcb_connection_has_error(shared->get())) {
        auto c = x11::connect();
        if (!c) return std::nullopt;
        shared = std::move(*c);
    }
    const auto place = x11::pointerPlace(shared->get(), shared->root, false);
    return place ? std::optional<QPointF>(place->location) : std::nullopt;
}

void RawInputMonitor::setEnabled(bool enabled) {
    d->enabled = enabled;
}
bool RawInputMonitor::enabled() const {
    return d->enabled;
}

} // namespace nembor
