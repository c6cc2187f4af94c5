#pragma once

// The top-level windows of an X screen, bottom to top, as the screen capture and the window list
// read them: a running window manager's clients from its stacking list (EWMH), or else the root
// window's children. A window manager counts as running only while the root's
// _NET_SUPPORTING_WM_CHECK names a live window that names itself: one that crashed or was ended
// leaves its lists behind on the root window, and a window opened after it is in none of them.
//
// Any thread, on a connection of the caller's own.

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace nembor {

struct TopLevelWindows {
    std::vector<std::uint32_t> bottomToTop;
    // The window manager's clients (the programs' own windows, without its frames); false when
    // they are the root window's children (no window manager runs).
    bool managed = false;
};

// Whether a window manager runs on the screen of this root window (the check above).
bool windowManagerRuns(xcb_connection_t* connection, std::uint32_t root);

// The manager's _NET_CLIENT_LIST_STACKING (its _NET_CLIENT_LIST when it keeps no stacking list)
// while one runs; otherwise every child of the root window, mapped or not. Empty when the server
// does not answer.
TopLevelWindows topLevelWindows(xcb_connection_t* connection, std::uint32_t root);

} // namespace nembor
