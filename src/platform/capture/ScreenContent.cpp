#include "platform/capture/ScreenContent.h"

#include "platform/capture/XcbSupport.h"
#include "platform/input/CompositingManager.h"
#include "platform/input/TopLevelWindows.h"

#include <xcb/composite.h>
#include <xcb/randr.h>

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Capture", text, comment);
}

// The namespace of display UUIDs made from EDID bytes: the same monitor gets the same UUID.
const QUuid edidNamespace(QStringLiteral("{6f0c8a4e-2d1b-4c7e-9b55-3a1f8e2c7d90}"));

double modeRate(const xcb_randr_mode_info_t& mode) {
    if (mode.htotal == 0 || mode.vtotal == 0) return 0;
    double rate = double(mode.dot_clock) / (double(mode.htotal) * double(mode.vtotal));
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) rate /= 2;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) rate *= 2;
    return rate;
}

std::vector<ScreenDisplay> readDisplays(xcb::Display& d) {
    xcb_connection_t* c = d.connection.get();
    std::vector<ScreenDisplay> displays;
    xcb::Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, d.root),
                                                     nullptr));
    xcb::Reply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, d.root), nullptr));
    const xcb_atom_t edidAtom = xcb::atom(c, "EDID");
    if (resources) {
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
        const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
        auto findMode = [&](xcb_randr_mode_t id) -> const xcb_randr_mode_info_t* {
            for (int i = 0; i < modeCount; ++i)
                if (modes[i].id == id) return &modes[i];
            return nullptr;
        };
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        for (int i = 0; i < outputCount; ++i) {
            xcb_randr_output_t output = outputs[i];
            xcb::Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, output, resources->config_timestamp), nullptr));
            if (!info || info->crtc == XCB_NONE || info->connection != XCB_RANDR_CONNECTION_CONNECTED)
                continue;
            xcb::Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
            if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
            ScreenDisplay display;
            display.id = output;
            display.name =
                QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                  xcb_randr_get_output_info_name_length(info.get()));
            display.frame = QRect(crtc->x, crtc->y, crtc->width, crtc->height);
            if (const auto* current = findMode(crtc->mode)) display.refreshRate = modeRate(*current);
            const xcb_randr_mode_t* outputModes = xcb_randr_get_output_info_modes(info.get());
            for (int m = 0; m < xcb_randr_get_output_info_modes_length(info.get()); ++m)
                if (const auto* mode = findMode(outputModes[m]))
                    display.modeRefreshRates.push_back(modeRate(*mode));
            display.primary = primary && primary->output == output;
            if (edidAtom != XCB_ATOM_NONE) {
                xcb::Reply<xcb_randr_get_output_property_reply_t> edid(xcb_randr_get_output_property_reply(
                    c,
                    xcb_randr_get_output_property(c, output, edidAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256, 0,
                                                  0),
                    nullptr));
                if (edid && edid->num_items > 0) {
                    const QByteArray bytes(
                        reinterpret_cast<const char*>(xcb_randr_get_output_property_data(edid.get())),
                        xcb_randr_get_output_property_data_length(edid.get()));
                    display.uuid = QUuid::createUuidV5(edidNamespace, bytes);
                    display.monitorName = edidMonitorName(bytes);
                }
            }
            displays.push_back(std::move(display));
        }
    }
    if (displays.empty()) {
        // No RandR output drives a CRTC (some virtual servers): the whole screen is the display.
        ScreenDisplay display;
        display.id = d.root;
        display.frame = QRect(0, 0, d.screen->width_in_pixels, d.screen->height_in_pixels);
        display.primary = true;
        displays.push_back(display);
    }
    std::stable_partition(displays.begin(), displays.end(), [](const ScreenDisplay& s) { return s.primary; });
    return displays;
}

} // namespace

QString edidMonitorName(QByteArrayView edid) {
    // Four 18-byte descriptors from byte 54; a display descriptor starts with two zero bytes and
    // holds its tag in byte 3 and up to 13 characters from byte 5, ended by a line feed.
    for (qsizetype at = 54; at + 18 <= std::min<qsizetype>(edid.size(), 126); at += 18) {
        const QByteArrayView d = edid.sliced(at, 18);
        if (d[0] != 0 || d[1] != 0 || quint8(d[3]) != 0xFC) continue;
        QByteArrayView text = d.sliced(5, 13);
        if (const qsizetype end = text.indexOf('\n'); end >= 0) text = text.first(end);
        return QString::fromLatin1(text).trimmed();
    }
    return {};
}

namespace {

struct Atoms {
    xcb_atom_t wmName, utf8, wmPid, wmType, wmTypeNormal, wmTypeDialog, wmTypeUtility, wmState, wmStateHidden;
    explicit Atoms(xcb_connection_t* c)
        : wmName(xcb::atom(c, "_NET_WM_NAME")), utf8(xcb::atom(c, "UTF8_STRING")),
          wmPid(xcb::atom(c, "_NET_WM_PID")), wmType(xcb::atom(c, "_NET_WM_WINDOW_TYPE")),
          wmTypeNormal(xcb::atom(c, "_NET_WM_WINDOW_TYPE_NORMAL")),
          wmTypeDialog(xcb::atom(c, "_NET_WM_WINDOW_TYPE_DIALOG")),
          wmTypeUtility(xcb::atom(c, "_NET_WM_WINDOW_TYPE_UTILITY")), wmState(xcb::atom(c, "_NET_WM_STATE")),
          wmStateHidden(xcb::atom(c, "_NET_WM_STATE_HIDDEN")) {}
};

std::optional<ScreenWindow> readWindow(xcb::Display& d, const Atoms& a, xcb_window_t id, bool managed) {
    xcb_connection_t* c = d.connection.get();
    xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) return std::nullopt;
    if (!managed && attributes->override_redirect) return std::nullopt; // menus, tooltips, popups
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    xcb::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, d.root, 0, 0), nullptr));
    if (!geometry || !origin) return std::nullopt;
    ScreenWindow window;
    window.id = id;
    window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    QByteArray title = xcb::property(c, id, a.wmName, a.utf8);
    window.title = title.isEmpty()
                       ? QString::fromLatin1(xcb::property(c, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
                       : QString::fromUtf8(title);
    const QList<QByteArray> wmClass = xcb::property(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    if (wmClass.size() >= 1) window.applicationId = QString::fromLatin1(wmClass[0]);
    if (wmClass.size() >= 2) window.applicationName = QString::fromLatin1(wmClass[1]);
    if (auto pid = xcb::cardinals(c, id, a.wmPid, XCB_ATOM_CARDINAL); !pid.empty()) window.processId = pid[0];
    const auto types = xcb::cardinals(c, id, a.wmType, XCB_ATOM_ATOM);
    const bool normal = types.empty() || std::ranges::any_of(types, [&](std::uint32_t t) {
                            return t == a.wmTypeNormal || t == a.wmTypeDialog || t == a.wmTypeUtility;
                        });
    window.layer = normal ? 0 : 1;
    const auto states = xcb::cardinals(c, id, a.wmState, XCB_ATOM_ATOM);
    const bool hidden = std::ranges::find(states, a.wmStateHidden) != states.end();
    window.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;
    return window;
}

std::vector<ScreenWindow> readWindows(xcb::Display& d, bool onScreenOnly) {
    xcb_connection_t* c = d.connection.get();
    const Atoms a(c);
    const TopLevelWindows topLevel = topLevelWindows(c, d.root);
    const std::vector<std::uint32_t>& ids = topLevel.bottomToTop;
    const bool managed = topLevel.managed;
    std::vector<ScreenWindow> windows;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto window = readWindow(d, a, *it, managed);
        if (!window || (onScreenOnly && !window->onScreen)) continue;
        if (!managed && !window->hasOwner() && window->title.isEmpty()) continue; // helper windows
        windows.push_back(std::move(*window));
    }
    return windows;
}

} // namespace

std::expected<void, CaptureError> probeScreenCapture() {
    auto display = xcb::open();
    if (!display) return std::unexpected(display.error());
    return xcb::probeExtensions(display->connection.get());
}

bool displayCaptureLeavesOutOwnWindows() {
    auto display = xcb::open();
    return display && xcb::hasComposite(display->connection.get());
}

std::expected<ScreenContent, CaptureError> readScreenContent(bool onScreenWindowsOnly) {
    auto display = xcb::open();
    if (!display) return std::unexpected(display.error());
    if (auto probed = xcb::probeExtensions(display->connection.get()); !probed)
        return std::unexpected(probed.error());
    ScreenContent content;
    content.displays = readDisplays(*display);
    content.windows = readWindows(*display, onScreenWindowsOnly);
    return content;
}

namespace {

// The part of a window (its own pixels, origin at its top-left corner) that shows on the screen:
// its rectangle on the root window less every viewable top-level window stacked above its own
// top-level window, and less what lies off the root window. Without a compositing manager the X
// server keeps no picture of the rest, so a window picture there shows other windows or nothing.
QRegion shownPart(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, QSize size) {
    xcb::Reply<xcb_translate_coordinates_reply_t> placed(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    xcb::Reply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!placed || !rootGeometry) return QRegion(QRect(QPoint(), size));
    const QPoint origin(placed->dst_x, placed->dst_y);
    QRegion shown = QRegion(QRect(origin, size)) & QRect(0, 0, rootGeometry->width, rootGeometry->height);

    // The window's top-level ancestor (a window manager's frame around it, or the window itself).
    xcb_window_t topLevel = window;
    for (int depth = 0; depth < 32; ++depth) {
        xcb::Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, topLevel), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_NONE) break;
        topLevel = tree->parent;
    }
    xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return shown.translated(-origin);
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto own = std::find(children, children + count, topLevel);
    // The children come bottom to top: every one after the window's own lies above it.
    for (const xcb_window_t* above = own == children + count ? own : own + 1; above < children + count;
         ++above) {
        xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *above), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        xcb::Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, *above), nullptr));
        if (!geometry) continue;
        const int border = geometry->border_width;
        shown -= QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    return shown.translated(-origin);
}

} // namespace

std::expected<QImage, CaptureError> captureWindowImage(std::uint32_t window, QSize pixelSize) {
    auto display = xcb::open();
    if (!display) return std::unexpected(display.error());
    xcb_connection_t* c = display->connection.get();
    if (auto probed = xcb::probeExtensions(c); !probed) return std::unexpected(probed.error());
    if (!xcb::hasComposite(c)) return std::unexpected(xcb::compositeMissing());
    const auto failed = [] {
        return std::unexpected(CaptureError{
            tr("The window could not be captured. It may have closed.", "Window picture failed")});
    };
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return failed();
    const QSize size(geometry->width, geometry->height);
    // With a compositing manager every window keeps its whole picture; without one only the
    // part on show is real, read before the redirection below changes what is exposed.
    const std::optional<QRegion> shown =
        hasCompositingManager() ? std::nullopt : std::optional(shownPart(c, display->root, window, size));
    xcb_composite_redirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_void_cookie_t named = xcb_composite_name_window_pixmap_checked(c, window, pixmap);
    if (xcb::Reply<xcb_generic_error_t> error(xcb_request_check(c, named)); error) return failed();
    xcb::Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr));
    xcb_free_pixmap(c, pixmap);
    xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
    if (!image || xcb_get_image_data_length(image.get()) < int(geometry->width) * geometry->height * 4)
        return failed();
    // The server's pixels leave their fourth byte unset: they are made opaque where they show the
    // window, and what the server keeps no picture of is left clear, so the window's part shows on
    // whatever ground the picture is put on.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    for (const QRect& part : shown.value_or(QRegion(source.rect())) & source.rect())
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(source.scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x)
                line[x] = pixels[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] | 0xff000000u;
        }
    QImage result(pixelSize, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = source.size().scaled(pixelSize, Qt::KeepAspectRatio);
    const QRect target(
        QPoint((pixelSize.width() - fitted.width()) / 2, (pixelSize.height() - fitted.height()) / 2), fitted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(target, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target, source);
    return result;
}

std::optional<std::uint32_t> displayAt(const ScreenContent& content, QPoint point) {
    for (const ScreenDisplay& display : content.displays)
        if (display.frame.contains(point)) return display.id;
    return std::nullopt;
}

} // namespace nembor
