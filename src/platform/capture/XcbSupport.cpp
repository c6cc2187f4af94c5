#include "platform/capture/XcbSupport.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>

#include <QLoggingCategory>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

Q_LOGGING_CATEGORY(xcbLog, "nembor.capture.xcb")

namespace nembor::xcb {

namespace {
QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Capture", text, comment);
}
} // namespace

std::expected<Display, CaptureError> open() {
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const bool wayland = session == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // A Wayland desktop may offer an X display too (XWayland), but it shows only the programs that
    // use X, not the screen.
    if (wayland)
        return std::unexpected(CaptureError{tr("Recording the screen needs an X11 session. Log out and "
                                               "choose an X11 (Xorg) session, then try again.",
                                               "Screen capture: the desktop runs on Wayland")});
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return std::unexpected(
            CaptureError{tr("Recording the screen needs an X11 display, and none was found.",
                            "Screen capture: no X server")});
    }
    int screenNumber = 0;
    Connection connection;
    // A busy server can turn a connection away for a moment: try a few times before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        connection.reset(xcb_connect(nullptr, &screenNumber));
        if (connection && !xcb_connection_has_error(connection.get())) break;
        qCDebug(xcbLog) << "connecting to the X server failed with xcb error"
                        << (connection ? xcb_connection_has_error(connection.get()) : -1) << "errno" << errno;
        connection.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
    }
    if (!connection)
        return std::unexpected(CaptureError{
            tr("The X11 display could not be opened for recording.", "Screen capture: no connection")});
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return std::unexpected(CaptureError{
            tr("The X11 display could not be opened for recording.", "Screen capture: no connection")});
    Display display;
    display.screen = it.data;
    display.root = it.data->root;
    display.connection = std::move(connection);
    return display;
}

std::expected<void, CaptureError> probeExtensions(xcb_connection_t* c) {
    struct Needed {
        xcb_extension_t* id;
        const char* name;
    };
    const Needed needed[] = {{&xcb_shm_id, "MIT-SHM"},
                             {&xcb_damage_id, "DAMAGE"},
                             {&xcb_xfixes_id, "XFIXES"},
                             {&xcb_composite_id, "Composite"},
                             {&xcb_randr_id, "RANDR"}};
    for (const Needed& n : needed) {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, n.id);
        if (!data || !data->present)
            //: Screen capture: the X server lacks an extension; %1 is its name, such as "MIT-SHM".
            return std::unexpected(
                CaptureError{tr("The X server does not offer the %1 extension that screen recording needs.",
                                "Screen capture: missing X extension")
                                 .arg(QString::fromLatin1(n.name))});
    }
    // Damage and XFixes answer only after their versions were asked.
    Reply<xcb_xfixes_query_version_reply_t> fixes(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    Reply<xcb_damage_query_version_reply_t> damage(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    Reply<xcb_shm_query_version_reply_t> shm(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    Reply<xcb_composite_query_version_reply_t> composite(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    if (!fixes || !damage || !shm || !composite)
        return std::unexpected(CaptureError{tr("The X server's recording extensions did not answer.",
                                               "Screen capture: extension version query failed")});
    return {};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                    std::uint32_t maxLongs) {
    if (name == XCB_ATOM_NONE) return {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, maxLongs), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
    const QByteArray bytes = property(c, window, name, type);
    std::vector<std::uint32_t> values(std::size_t(bytes.size()) / 4);
    if (!values.empty()) std::memcpy(values.data(), bytes.constData(), values.size() * 4);
    return values;
}

} // namespace nembor::xcb
