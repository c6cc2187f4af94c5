#include "platform/input/CursorSource.h"

#include "platform/input/x11/XConnection.h"

#include <QCoreApplication>

#include <xcb/xfixes.h>

#include <cstring>

namespace nembor {

struct CursorSource::Impl {
    x11::Connection connection;
    std::uint8_t firstEvent = 0;
    bool changed = true;
    std::optional<CursorImage> cached;

    void readNotices() {
        while (x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection.get())}) {
            if ((event->response_type & 0x7f) == firstEvent + XCB_XFIXES_CURSOR_NOTIFY) changed = true;
        }
    }

    std::optional<CursorImage> fetch() {
        xcb_connection_t* x = connection.get();
        x11::Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(
            xcb_xfixes_get_cursor_image_and_name_reply(x, xcb_xfixes_get_cursor_image_and_name(x), nullptr));
        if (!reply || reply->width == 0 || reply->height == 0) return std::nullopt;
        const int pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply.get());
        if (pixels < int(reply->width) * int(reply->height)) return std::nullopt;
        CursorImage out;
        out.image = QImage(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
        const std::uint32_t* argb = xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get());
        for (int row = 0; row < reply->height; ++row)
            std::memcpy(out.image.scanLine(row), argb + row * reply->width, std::size_t(reply->width) * 4);
        out.hotSpot = QPoint(reply->xhot, reply->yhot);
        out.name = QString::fromLatin1(xcb_xfixes_get_cursor_image_and_name_name(reply.get()),
                                       xcb_xfixes_get_cursor_image_and_name_name_length(reply.get()));
        out.serial = reply->cursor_serial;
        return out;
    }
};

CursorSource::CursorSource(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
CursorSource::~CursorSource() = default;

std::expected<std::unique_ptr<CursorSource>, InputError> CursorSource::open() {
    auto c = x11::connect();
    if (!c) return std::unexpected(c.error());
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(*c);
    xcb_connection_t* x = impl->connection.get();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x, &xcb_xfixes_id);
    x11::Reply<xcb_xfixes_query_version_reply_t> version;
    if (ext && ext->present)
        version.reset(xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 4, 0), nullptr));
    if (!version || version->major_version < 2) {
        //: Shown when recording cannot read the cursor's shape.
        return std::unexpected(InputError{
            QCoreApplication::translate("InputLayer", "The X server does not offer the cursor extension.")});
    }
    impl->firstEvent = ext->first_event;
    xcb_xfixes_select_cursor_input(x, impl->connection.root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    xcb_flush(x);
    return std::unique_ptr<CursorSource>(new CursorSource(std::move(impl)));
}

std::optional<CursorImage> CursorSource::current() {
    d->readNotices();
    if (d->changed || !d->cached) {
        d->changed = false;
        d->cached = d->fetch();
    }
    return d->cached;
}

bool CursorSource::isArrowName(const QString& name) {
    return name == QLatin1String("left_ptr") || name == QLatin1String("default") ||
           name == QLatin1String("arrow") || name == QLatin1String("top_left_arrow");
}

} // namespace nembor
