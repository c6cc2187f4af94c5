#pragma once

// A program's hand on the X display for tests: moves the pointer, presses buttons and keys through
// XTest (events marked as posted by a program, as a person's would not be), and makes plain
// top-level windows it can move, stack, dress with a named cursor and publish in the window
// manager's list. Not used by the application itself.
//
// One thread at a time.

#include "platform/input/InputEvents.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

class SyntheticDesktop {
public:
    // Waits up to two seconds for a display that is resetting. Holding one open keeps the display
    // from resetting while tests make and drop other connections.
    static std::expected<std::unique_ptr<SyntheticDesktop>, InputError> open();
    ~SyntheticDesktop(); // destroys the windows it made
    SyntheticDesktop(const SyntheticDesktop&) = delete;
    SyntheticDesktop& operator=(const SyntheticDesktop&) = delete;

    void movePointer(QPoint to);
    void button(int button, bool down);
    void click(int button) {
        this->button(button, true);
        this->button(button, false);
    }
    // `keysym` is an X key symbol; the key that types it in the current layout is pressed.
    void key(std::uint32_t keysym, bool down);
    void keycode(std::uint32_t keycode, bool down);
    // Waits until the server has handled everything sent so far.
    void sync();

    struct WindowOptions {
        std::optional<std::int64_t> pid;   // published as the owning process
        std::optional<double> opacity;     // published as the window's opacity
        bool overrideRedirect = false;     // an unmanaged window, as menus and tooltips are
        std::optional<QString> cursorName; // a cursor of its own, named so
    };
    std::uint32_t createWindow(QRect frame, const WindowOptions& options);
    std::uint32_t createWindow(QRect frame) { return createWindow(frame, WindowOptions{}); }
    void moveWindow(std::uint32_t window, QPoint topLeft);
    void destroyWindow(std::uint32_t window);
    // Acts as a wallpaper setter: the root window shows a picture of one colour, published as the
    // desktop's background pixmap (_XROOTPMAP_ID); an invalid colour takes it away again, as does
    // the end of this desktop.
    void setWallpaper(const QColor& colour);
    // Acts as a desktop colour setter: the root window's own background is a plain colour, with
    // no pixmap published; an invalid colour gives the root the server's own background again, as
    // does the end of this desktop.
    void setDesktopColour(const QColor& colour);
    // How the published window manager answers the check that it runs (_NET_SUPPORTING_WM_CHECK on
    // the root names its check window): `live` names a window that names itself; `gone` names a
    // window that no longer exists and `notItself` one that does not name itself, as a manager
    // that crashed or was ended leaves the root behind.
    enum class ManagerCheck { live, gone, notItself };
    // Acts as a window manager: its stacking list (bottom to top) and its check. An empty list
    // takes both away again, as does the end of this desktop.
    void publishStacking(const std::vector<std::uint32_t>& bottomToTop,
                         ManagerCheck check = ManagerCheck::live);

    struct Impl;

private:
    explicit SyntheticDesktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace nembor
