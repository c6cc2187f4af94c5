#include "platform/input/WindowList.h"

#include "platform/input/TopLevelWindows.h"
#include "platform/input/x11/XConnection.h"

#include <algorithm>
#include <cstring>

namespace nembor {

namespace {

template <class T> using Reply = x11::Reply<T>;

struct Atoms {
    xcb_atom_t wmPid, wmWindowType, wmState, frameExtents, opacity, wmName, utf8String;
    xcb_atom_t typeNormal, typeDialog, stateHidden, stateAbove;
};

Atoms internAtoms(xcb_connection_t* x) {
    const char* names[] = {"_NET_WM_PID",          "_NET_WM_WINDOW_TYPE",        "_NET_WM_STATE",
                           "_NET_FRAME_EXTENTS",   "_NET_WM_WINDOW_OPACITY",     "_NET_WM_NAME",
                           "UTF8_STRING",          "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE"};
    constexpr std::size_t count = std::size(names);
    xcb_intern_atom_cookie_t cookies[count];
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(x, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t values[count];
    for (std::size_t i = 0; i < count; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(x, cookies[i], nullptr));
        values[i] = r ? r->atom : xcb_atom_t(XCB_NONE);
    }
    return Atoms{values[0], values[1], values[2], values[3], values[4], values[5],
                 values[6], values[7], values[8], values[9], values[10]};
}

// The property's value as 32-bit words or bytes; empty when missing.
struct Property {
    Reply<xcb_get_property_reply_t> reply;

    std::vector<std::uint32_t> words() const {
        if (!reply || reply->format != 32) return {};
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(reply.get()) / 4);
    }
    QByteArray bytes() const {
        if (!reply || reply->format != 8) return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }
};

xcb_get_property_cookie_t ask(xcb_connection_t* x, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(x, 0, w, property, type, 0, 1024);
}

Property take(xcb_connection_t* x, xcb_get_property_cookie_t cookie) {
    return Property{Reply<xcb_get_property_reply_t>(xcb_get_property_reply(x, cookie, nullptr))};
}

} // namespace

struct WindowList::Impl {
    x11::Connection connection;
    Atoms atoms{};

    // The frame from the window's own rectangle in root coordinates and its decorations.
    static std::optional<QRectF> frameOf(const Reply<xcb_get_geometry_reply_t>& geometry,
                                         const Reply<xcb_translate_coordinates_reply_t>& place,
                                         const Property& extents) {
        if (!geometry || !place) return std::nullopt;
        double left = 0, right = 0, top = 0, bottom = 0;
        if (const auto e = extents.words(); e.size() == 4) {
            left = e[0];
            right = e[1];
            top = e[2];
            bottom = e[3];
        }
        const double border = geometry->border_width;
        return QRectF(place->dst_x - left - border, place->dst_y - top - border,
                      geometry->width + 2 * border + left + right,
                      geometry->height + 2 * border + top + bottom);
    }
};

WindowList::WindowList(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
WindowList::~WindowList() = default;

std::expected<std::unique_ptr<WindowList>, InputError> WindowList::open() {
    auto c = x11::connect();
    if (!c) return std::unexpected(c.error());
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(*c);
    impl->atoms = internAtoms(impl->connection.get());
    return std::unique_ptr<WindowList>(new WindowList(std::move(impl)));
}

WindowList* WindowList::shared() {
    static std::unique_ptr<WindowList> list;
    if (!list || xcb_connection_has_error(list->d->connection.get())) {
        auto opened = open();
        list = opened ? std::move(*opened) : nullptr;
    }
    return list.get();
}

std::vector<WindowInfo> WindowList::onScreen() {
    xcb_connection_t* x = d->connection.get();
    const Atoms& a = d->atoms;
    std::vector<xcb_window_t> windows = topLevelWindows(x, d->connection.root).bottomToTop;
    std::reverse(windows.begin(), windows.end());

    // Every question for every window goes out before the first answer is read.
    struct Questions {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t place;
        xcb_get_property_cookie_t pid, type, state, extents, opacity, name, legacyName;
    };
    std::vector<Questions> asked;
    asked.reserve(windows.size());
    for (xcb_window_t w : windows) {
        asked.push_back({xcb_get_window_attributes(x, w), xcb_get_geometry(x, w),
                         xcb_translate_coordinates(x, w, d->connection.root, 0, 0),
                         ask(x, w, a.wmPid, XCB_ATOM_CARDINAL), ask(x, w, a.wmWindowType, XCB_ATOM_ATOM),
                         ask(x, w, a.wmState, XCB_ATOM_ATOM), ask(x, w, a.frameExtents, XCB_ATOM_CARDINAL),
                         ask(x, w, a.opacity, XCB_ATOM_CARDINAL), ask(x, w, a.wmName, a.utf8String),
                         ask(x, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)});
    }

    std::vector<WindowInfo> out;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Questions& q = asked[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, q.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, q.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(x, q.place, nullptr));
        const Property pid = take(x, q.pid), type = take(x, q.type), state = take(x, q.state),
                       extents = take(x, q.extents), opacity = take(x, q.opacity), name = take(x, q.name),
                       legacyName = take(x, q.legacyName);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const auto states = state.words();
        if (std::find(states.begin(), states.end(), a.stateHidden) != states.end()) continue;
        const auto frame = Impl::frameOf(geometry, place, extents);
        if (!frame) continue;

        WindowInfo info;
        info.id = windows[i];
        info.frame = *frame;
        const auto types = type.words();
        const bool ordinaryType =
            types.empty() || types.front() == a.typeNormal || types.front() == a.typeDialog;
        const bool above = std::find(states.begin(), states.end(), a.stateAbove) != states.end();
        info.ordinary = !attributes->override_redirect &&
                        attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && ordinaryType && !above;
        if (const auto o = opacity.words(); !o.empty()) info.opacity = double(o.front()) / 0xffffffffu;
        if (const auto p = pid.words(); !p.empty()) info.pid = p.front();
        const QByteArray utf8 = name.bytes();
        info.title = utf8.isEmpty() ? QString::fromLatin1(legacyName.bytes()) : QString::fromUtf8(utf8);
        out.push_back(std::move(info));
    }
    return out;
}

std::optional<QRectF> WindowList::bounds(std::uint32_t windowId) {
    xcb_connection_t* x = d->connection.get();
    const auto geometryCookie = xcb_get_geometry(x, windowId);
    const auto placeCookie = xcb_translate_coordinates(x, windowId, d->connection.root, 0, 0);
    const auto extentsCookie = ask(x, windowId, d->atoms.frameExtents, XCB_ATOM_CARDINAL);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(x, placeCookie, nullptr));
    const Property extents = take(x, extentsCookie);
    return Impl::frameOf(geometry, place, extents);
}

bool WindowList::activate(std::uint32_t windowId) {
    xcb_connection_t* x = d->connection.get();
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, windowId), nullptr));
    if (!attributes) return false;
    const xcb_atom_t active = x11::atom(x, "_NET_ACTIVE_WINDOW");
    // A window manager that went away leaves its list of what it supports behind, too.
    const bool managerRuns = windowManagerRuns(x, d->connection.root);
    const Property supported =
        take(x, ask(x, d->connection.root, x11::atom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM));
    const auto names = supported.words();
    if (managerRuns && active != XCB_ATOM_NONE &&
        std::find(names.begin(), names.end(), active) != names.end()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = windowId;
        message.type = active;
        message.data.data32[0] = 2; // the request comes from a tool, not from the window's program
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x, 0, d->connection.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x, windowId, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        if (attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, windowId, XCB_CURRENT_TIME);
    }
    xcb_flush(x);
    return true;
}

void WindowList::endStartupNotification(const QString& startupId) {
    if (startupId.isEmpty()) return;
    // The message is text in the protocol's quoting (backslash before space, quote and backslash),
    // cut into 20-byte client messages: the first of type _NET_STARTUP_INFO_BEGIN, the rest
    // _NET_STARTUP_INFO, ended by a zero byte, all from one window of our own.
    QByteArray quoted;
    for (const char c : startupId.toUtf8()) {
        if (c == ' ' || c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    const QByteArray message = "remove: ID=" + quoted + '\0';
    xcb_connection_t* x = d->connection.get();
    const xcb_window_t sender = xcb_generate_id(x);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, sender, d->connection.root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    const xcb_atom_t begin = x11::atom(x, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = x11::atom(x, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        const qsizetype length = std::min<qsizetype>(20, message.size() - at);
        std::memcpy(event.data.data8, message.constData() + at, std::size_t(length));
        xcb_send_event(x, 0, d->connection.root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(x, sender);
    xcb_flush(x);
}

} // namespace nembor
