#include "platform/input/x11/XConnection.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>

Q_LOGGING_CATEGORY(lcInput, "nembor.platform_input")

namespace nembor {

double uptimeSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace x11 {

namespace {
InputError noDisplay() {
    //: Shown when recording cannot watch the pointer, the keyboard or the windows.
    return InputError{QCoreApplication::translate("InputLayer", "Nembor cannot reach the X display.")};
}
} // namespace

std::expected<Connection, InputError> connect() {
    int screenNumber = 0;
    ConnectionPtr c(xcb_connect(nullptr, &screenNumber));
    if (!c || xcb_connection_has_error(c.get())) {
        qCWarning(lcInput) << "cannot connect to the X server" << qgetenv("DISPLAY");
        return std::unexpected(noDisplay());
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) return std::unexpected(noDisplay());
    Connection out;
    out.root = it.data->root;
    out.handle = std::move(c);
    return out;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

double hostTime(xcb_timestamp_t serverTime) {
    const double now = uptimeSeconds();
    const auto nowMs = std::uint32_t(std::uint64_t(now * 1000.0));
    const auto age = std::int32_t(nowMs - serverTime);
    if (age < 0 || age > 10'000) return now;
    return now - age / 1000.0;
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                     xcb_atom_t type) {
    if (property == XCB_NONE) return {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::optional<PointerPlace> pointerPlace(xcb_connection_t* c, xcb_window_t root, bool withChain) {
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    if (!reply) return std::nullopt;
    PointerPlace place;
    place.location = QPointF(reply->root_x, reply->root_y);
    if (!withChain) return place;
    xcb_window_t child = reply->child;
    // Windows nest a few levels deep (frame, client, widgets); the bound guards against a loop.
    for (int depth = 0; child != XCB_NONE && depth < 16; ++depth) {
        place.chain.push_back(child);
        Reply<xcb_query_pointer_reply_t> inner(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, child), nullptr));
        if (!inner) break;
        child = inner->child;
    }
    return place;
}

} // namespace x11
} // namespace nembor
