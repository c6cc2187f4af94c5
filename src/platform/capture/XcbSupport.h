#pragma once

// Owners and small helpers for xcb. Internal to this folder: nothing outside src/platform/capture
// includes this header or any xcb header.

#include "platform/capture/CaptureError.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QRect>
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

// Checks the extensions every capture needs (MIT-SHM, DAMAGE, XFIXES, RANDR); the sentence names
// the missing one. Composite is asked for its version when the server has it, but a display can be
// read without it.
std::expected<void, CaptureError> probeExtensions(xcb_connection_t* connection);
// Whether the server offers Composite 0.2 or later (window pixmaps); call after probeExtensions.
bool hasComposite(xcb_connection_t* connection);
// The error of a capture that needs Composite (a window) on a server without it.
CaptureError compositeMissing();

xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// One System V shared memory segment attached to the X server and to this process (MIT-SHM).
struct Segment {
    int id = -1;
    std::uint8_t* address = nullptr;
    std::size_t size = 0;
    xcb_shm_seg_t xid = 0;
};

// Attaches a segment of the given size; the segment is marked for removal at once, so it goes
// away with the last process that has it attached, even after a crash.
std::expected<Segment, CaptureError> attachSegment(xcb_connection_t* connection, std::size_t size);
// Detaches it from the server (when the connection is given) and from this process.
void detachSegment(xcb_connection_t* connection, Segment& segment);
// Reads an area of a drawable into the segment's start (every plane, 32 bits a pixel on the
// servers we record); false when the server refused (a drawable gone, an area outside it).
bool readImage(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& area,
               const Segment& segment);

// A window property: its raw bytes (empty when absent).
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                    std::uint32_t maxLongs = 1 << 16);
std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type);

} // namespace nembor::xcb
