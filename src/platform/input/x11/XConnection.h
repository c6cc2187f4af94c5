#pragma once

// Private to the input layer: owners for xcb handles and the helpers every facility shares.
// Each facility opens a connection of its own; a connection is used by one thread at a time.

#include "platform/input/InputEvents.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcInput)

namespace nembor::x11 {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply or event, freed with free().
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A connection to the X server named by $DISPLAY with its first screen's root window.
struct Connection {
    ConnectionPtr handle;
    xcb_window_t root = XCB_NONE;

    xcb_connection_t* get() const { return handle.get(); }
};

std::expected<Connection, InputError> connect();

// The atom of the name, XCB_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

// Turns an X server time (milliseconds of the server's monotonic clock) into uptimeSeconds. A
// server on this machine counts on the same clock; a time that does not fit (another machine's
// server) is replaced by the moment of reading.
double hostTime(xcb_timestamp_t serverTime);

// The 32-bit values of a property, empty when it is missing or of another format.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                     xcb_atom_t type);

// The window chain from the top-level child of the root down to the deepest window under the
// pointer, and the pointer's position; none when the server does not answer.
struct PointerPlace {
    QPointF location;
    std::vector<xcb_window_t> chain;
};
std::optional<PointerPlace> pointerPlace(xcb_connection_t* c, xcb_window_t root, bool withChain);

} // namespace nembor::x11
