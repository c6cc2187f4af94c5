#pragma once

// Owners and small helpers for xcb. Internal to this folder: nothing outside src/platform/capture
// includes this header or any xcb header.

#include "platform/capture/CaptureError.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <expected>
#include <memory>
#include <vector>

namespace nembor::xcb {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
// Every xcb reply and event is freed with free().
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct Display {
    Connection connection;
    xcb_screen_t* screen = nullptr;
    xcb_window_t root = 0;
};

// Opens $DISPLAY; fails with a sentence (a Wayland session gets its own).
std::expected<Display, CaptureError> open();

// Checks the extensions a capture needs; the sentence names the missing one.
std::expected<void, CaptureError> probeExtensions(xcb_connection_t* connection);

xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// A window property: its raw bytes (empty when absent).
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                    std::uint32_t maxLongs = 1 << 16);
std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type);

} // namespace nembor::xcb
