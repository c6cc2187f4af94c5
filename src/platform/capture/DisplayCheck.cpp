#include "platform/capture/DisplayCheck.h"

#include "platform/capture/XcbSupport.h"

namespace nembor {

bool x11DisplayReachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    xcb::Connection connection(xcb_connect(nullptr, nullptr));
    return connection && !xcb_connection_has_error(connection.get());
}

} // namespace nembor
