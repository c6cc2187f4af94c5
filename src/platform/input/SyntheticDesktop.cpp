#include "platform/input/SyntheticDesktop.h"

#include "platform/input/x11/XConnection.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace nembor {

struct SyntheticDesktop::Impl {
    x11::Connection connection;
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols{nullptr, xcb_key_symbols_free};
    std::set<xcb_window_t> windows;
    xcb_font_t cursorFont = XCB_NONE;
    xcb_pixmap_t wallpaper = XCB_NONE;
    bool desktopColour = false; // the root's background is a colour set here
    // What publishStacking put up: the root's properties and the manager's check window.
    bool managerPublished = false;
    xcb_window_t checkWindow = XCB_NONE;

    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(connection.get(), type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? connection.root : XCB_NONE, x, y, 0);
        xcb_flush(connection.get());
    }

    void setCardinal(xcb_window_t w, const char* name, std::uint32_t value) {
        xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, w, x11::atom(connection.get(), name),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
    }
};

SyntheticDesktop::SyntheticDesktop(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SyntheticDesktop::~SyntheticDesktop() {
    setWallpaper(QColor());
    setDesktopColour(QColor());
    if (d->managerPublished) publishStacking({});
    for (xcb_window_t w : d->windows)
        xcb_destroy_window(d->connection.get(), w);
    sync();
}

std::expected<std::unique_ptr<SyntheticDesktop>, InputError> SyntheticDesktop::open() {
    // An X server whose last client just left resets and refuses connections for a moment (a test
    // display between two test programs): wait that out.
    auto c = x11::connect();
    for (int attempt = 0; !c && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c = x11::connect();
    }
    if (!c) return std::unexpected(c.error());
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(*c);
    xcb_connection_t* x = impl->connection.get();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x, &xcb_test_id);
    if (!ext || !ext->present)
        return std::unexpected(InputError{QStringLiteral("The X server does not offer XTest.")});
    x11::Reply<xcb_xfixes_query_version_reply_t>(
        xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 4, 0), nullptr));
    impl->symbols.reset(xcb_key_symbols_alloc(x));
    return std::unique_ptr<SyntheticDesktop>(new SyntheticDesktop(std::move(impl)));
}

void SyntheticDesktop::movePointer(QPoint to) {
    d->fake(XCB_MOTION_NOTIFY, 0, std::int16_t(to.x()), std::int16_t(to.y()));
}

void SyntheticDesktop::button(int button, bool down) {
    d->fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, std::uint8_t(button));
}

void SyntheticDesktop::key(std::uint32_t keysym, bool down) {
    std::unique_ptr<xcb_keycode_t, x11::FreeDeleter> codes(
        xcb_key_symbols_get_keycode(d->symbols.get(), keysym));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) {
        qCWarning(lcInput) << "no key types the symbol" << Qt::hex << keysym;
        return;
    }
    keycode(codes.get()[0], down);
}

void SyntheticDesktop::keycode(std::uint32_t code, bool down) {
    d->fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, std::uint8_t(code));
}

void SyntheticDesktop::sync() {
    xcb_connection_t* x = d->connection.get();
    x11::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

std::uint32_t SyntheticDesktop::createWindow(QRect frame, const WindowOptions& options) {
    xcb_connection_t* x = d->connection.get();
    const xcb_window_t w = xcb_generate_id(x);
    std::uint32_t mask = XCB_CW_OVERRIDE_REDIRECT;
    std::vector<std::uint32_t> values{options.overrideRedirect ? 1u : 0u};
    xcb_cursor_t cursor = XCB_NONE;
    if (options.cursorName) {
        if (d->cursorFont == XCB_NONE) {
            d->cursorFont = xcb_generate_id(x);
            xcb_open_font(x, d->cursorFont, 6, "cursor");
        }
        cursor = xcb_generate_id(x);
        // Glyph 152 of the cursor font is the text beam.
        xcb_create_glyph_cursor(x, cursor, d->cursorFont, d->cursorFont, 152, 153, 0, 0, 0, 0xffff, 0xffff,
                                0xffff);
        const QByteArray name = options.cursorName->toLatin1();
        xcb_xfixes_set_cursor_name(x, cursor, std::uint16_t(name.size()), name.constData());
        mask |= XCB_CW_CURSOR;
        values.push_back(cursor);
    }
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, d->connection.root, std::int16_t(frame.x()),
                      std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, values.data());
    if (cursor != XCB_NONE) xcb_free_cursor(x, cursor);
    if (options.pid) d->setCardinal(w, "_NET_WM_PID", std::uint32_t(*options.pid));
    if (options.opacity)
        d->setCardinal(w, "_NET_WM_WINDOW_OPACITY", std::uint32_t(*options.opacity * 0xffffffffu));
    xcb_map_window(x, w);
    d->windows.insert(w);
    sync();
    return w;
}

void SyntheticDesktop::moveWindow(std::uint32_t window, QPoint topLeft) {
    const std::uint32_t values[] = {std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y())};
    xcb_configure_window(d->connection.get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
}

void SyntheticDesktop::destroyWindow(std::uint32_t window) {
    xcb_destroy_window(d->connection.get(), window);
    d->windows.erase(window);
    sync();
}

void SyntheticDesktop::setWallpaper(const QColor& colour) {
    xcb_connection_t* x = d->connection.get();
    const xcb_window_t root = d->connection.root;
    const xcb_atom_t property = x11::atom(x, "_XROOTPMAP_ID");
    if (d->wallpaper != XCB_NONE) {
        const std::uint32_t black = 0;
        xcb_change_window_attributes(x, root, XCB_CW_BACK_PIXEL, &black);
        xcb_delete_property(x, root, property);
        xcb_free_pixmap(x, d->wallpaper);
        d->wallpaper = XCB_NONE;
    }
    if (colour.isValid()) {
        x11::Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(x, xcb_get_geometry(x, root), nullptr));
        if (!size) return;
        d->wallpaper = xcb_generate_id(x);
        xcb_create_pixmap(x, size->depth, d->wallpaper, root, size->width, size->height);
        const xcb_gcontext_t gc = xcb_generate_id(x);
        const std::uint32_t pixel = colour.rgb() & 0xffffff;
        xcb_create_gc(x, gc, d->wallpaper, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t whole{0, 0, size->width, size->height};
        xcb_poly_fill_rectangle(x, d->wallpaper, gc, 1, &whole);
        xcb_free_gc(x, gc);
        xcb_change_window_attributes(x, root, XCB_CW_BACK_PIXMAP, &d->wallpaper);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_PIXMAP, 32, 1, &d->wallpaper);
    }
    xcb_clear_area(x, 0, root, 0, 0, 0, 0);
    sync();
}

void SyntheticDesktop::setDesktopColour(const QColor& colour) {
    if (!colour.isValid() && !d->desktopColour) return;
    setWallpaper(QColor());
    xcb_connection_t* x = d->connection.get();
    const xcb_window_t root = d->connection.root;
    if (colour.isValid()) {
        const std::uint32_t pixel = colour.rgb() & 0xffffff;
        xcb_change_window_attributes(x, root, XCB_CW_BACK_PIXEL, &pixel);
    } else {
        // No background pixmap on the root window stands for the server's own.
        const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(x, root, XCB_CW_BACK_PIXMAP, &none);
    }
    d->desktopColour = colour.isValid();
    xcb_clear_area(x, 0, root, 0, 0, 0, 0);
    sync();
}

void SyntheticDesktop::publishStacking(const std::vector<std::uint32_t>& bottomToTop, ManagerCheck check) {
    xcb_connection_t* x = d->connection.get();
    const xcb_window_t root = d->connection.root;
    const xcb_atom_t list = x11::atom(x, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t supporting = x11::atom(x, "_NET_SUPPORTING_WM_CHECK");
    if (d->checkWindow != XCB_NONE) xcb_destroy_window(x, d->checkWindow);
    d->checkWindow = XCB_NONE;
    d->managerPublished = !bottomToTop.empty();
    if (bottomToTop.empty()) {
        xcb_delete_property(x, root, list);
        xcb_delete_property(x, root, supporting);
        sync();
        return;
    }
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, list, XCB_ATOM_WINDOW, 32,
                        std::uint32_t(bottomToTop.size()), bottomToTop.data());
    // The manager's check window: an unmapped input-only child of the root, as a manager keeps one.
    xcb_window_t checkWindow = xcb_generate_id(x);
    xcb_create_window(x, 0, checkWindow, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, supporting, XCB_ATOM_WINDOW, 32, 1, &checkWindow);
    if (check == ManagerCheck::live)
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, checkWindow, supporting, XCB_ATOM_WINDOW, 32, 1,
                            &checkWindow);
    if (check == ManagerCheck::gone)
        xcb_destroy_window(x, checkWindow);
    else
        d->checkWindow = checkWindow;
    sync();
}

} // namespace nembor
