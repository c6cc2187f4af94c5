#include "platform/input/CompositingManager.h"

#include "platform/input/x11/XConnection.h"

#include <string>

namespace nembor {

bool hasCompositingManager() {
    int screenNumber = 0;
    x11::ConnectionPtr c(xcb_connect(nullptr, &screenNumber));
    if (!c || xcb_connection_has_error(c.get())) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = x11::atom(c.get(), name.c_str());
    if (selection == XCB_NONE) return false;
    x11::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace nembor
