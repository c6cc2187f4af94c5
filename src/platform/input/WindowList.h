#pragma once

// The windows on the X screen, front to back, through the window manager's lists (EWMH): each
// window's frame (decorations included) in the global display space, whether it is an ordinary
// application window, its opacity, its owning process and its title. Without a running window
// manager (platform/input/TopLevelWindows.h) the root window's mapped children stand in for the list.
//
// Made, used and destroyed on one thread (the main thread).

#include "platform/input/InputEvents.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

struct WindowInfo {
    std::uint32_t id = 0; // the X window id
    QRectF frame;         // in the global display space, decorations included
    // An ordinary application window or dialog: no dock, desktop, menu, tooltip, notification,
    // always-on-top or unmanaged (override-redirect) window.
    bool ordinary = false;
    std::optional<double> opacity; // 0 to 1 when the window manager was told one
    std::int64_t pid = 0;          // the owning process, 0 when the window does not say
    QString title;
};

class WindowList {
public:
    static std::expected<std::unique_ptr<WindowList>, InputError> open();
    // One list kept open for quick look-ups on the main thread; none when X cannot be reached.
    static WindowList* shared();

    ~WindowList();
    WindowList(const WindowList&) = delete;
    WindowList& operator=(const WindowList&) = delete;

    // The mapped, not minimised windows, front to back; empty when the server does not answer.
    std::vector<WindowInfo> onScreen();
    // The frame of one window in the global display space; none when the window does not exist.
    std::optional<QRectF> bounds(std::uint32_t windowId);
    // Brings the window to the front and gives it the focus: asks the window manager
    // (_NET_ACTIVE_WINDOW, as a pager asks); without one, raises and focuses it directly. False
    // when the window does not exist.
    bool activate(std::uint32_t windowId);
    // Tells the desktop that the launch with this startup notification id is complete (the
    // "remove" message of the startup notification protocol), so that its busy pointer and
    // launch feedback end. Nothing for an empty id.
    void endStartupNotification(const QString& startupId);

    struct Impl;

private:
    explicit WindowList(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace nembor
