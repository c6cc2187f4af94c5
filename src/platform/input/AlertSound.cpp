#include "platform/input/AlertSound.h"

#include "platform/input/x11/XConnection.h"

namespace nembor {

void playAlertSound() {
    auto connection = x11::connect();
    if (!connection) return;
    xcb_bell(connection->get(), 0);
    xcb_flush(connection->get());
    // Wait for the server to take the request before the connection closes.
    x11::Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection->get(), xcb_get_input_focus(connection->get()), nullptr));
}

} // namespace nembor
