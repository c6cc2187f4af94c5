#include "platform/capture/XcbSupport.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>

#include <QLoggingCategory>

#include <sys/ipc.h>
#include <sys/shm.h>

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

namespace {
CaptureError extensionMissing(const char* name) {
    //: Screen capture: the X server lacks an extension; %1 is its name, such as "MIT-SHM".
    return CaptureError{tr("The X server does not offer the %1 extension that screen recording needs.",
                           "Screen capture: missing X extension")
                            .arg(QString::fromLatin1(name))};
}

bool present(xcb_connection_t* c, xcb_extension_t* id) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, id);
    return data && data->present;
}
} // namespace

std::expected<void, CaptureError> probeExtensions(xcb_connection_t* c) {
    struct Needed {
        xcb_extension_t* id;
        const char* name;
    };
    const Needed needed[] = {{&xcb_shm_id, "MIT-SHM"},
                             {&xcb_damage_id, "DAMAGE"},
                             {&xcb_xfixes_id, "XFIXES"},
                             {&xcb_randr_id, "RANDR"}};
    for (const Needed& n : needed)
        if (!present(c, n.id)) return std::unexpected(extensionMissing(n.name));
    // Damage and XFixes answer only after their versions were asked.
    Reply<xcb_xfixes_query_version_reply_t> fixes(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    Reply<xcb_damage_query_version_reply_t> damage(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    Reply<xcb_shm_query_version_reply_t> shm(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    if (!fixes || !damage || !shm)
        return std::unexpected(CaptureError{tr("The X server's recording extensions did not answer.",
                                               "Screen capture: extension version query failed")});
    return {};
}

bool hasComposite(xcb_connection_t* c) {
    if (!present(c, &xcb_composite_id)) return false;
    Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    return version && (version->major_version > 0 || version->minor_version >= 2);
}

CaptureError compositeMissing() {
    return extensionMissing("Composite");
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::expected<Segment, CaptureError> attachSegment(xcb_connection_t* c, std::size_t size) {
    Segment s;
    s.size = size;
    s.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    const auto failed = [] {
        return std::unexpected(CaptureError{tr("Shared memory for the screen pictures could not be set up.",
                                               "Screen capture: MIT-SHM failed")});
    };
    if (s.id < 0) return failed();
    void* address = shmat(s.id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(s.id, IPC_RMID, nullptr);
        return failed();
    }
    s.address = static_cast<std::uint8_t*>(address);
    s.xid = xcb_generate_id(c);
    Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_shm_attach_checked(c, s.xid, std::uint32_t(s.id), 0)));
    shmctl(s.id, IPC_RMID, nullptr);
    if (error) {
        shmdt(s.address);
        return failed();
    }
    return s;
}

void detachSegment(xcb_connection_t* c, Segment& s) {
    if (!s.address) return;
    if (c) xcb_shm_detach(c, s.xid);
    shmdt(s.address);
    s = Segment{};
}

bool readImage(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area, const Segment& segment) {
    Reply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(c,
                                xcb_shm_get_image(c, drawable, std::int16_t(area.x()), std::int16_t(area.y()),
                                                  std::uint16_t(area.width()), std::uint16_t(area.height()),
                                                  ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.xid, 0),
                                nullptr));
    return bool(reply);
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
