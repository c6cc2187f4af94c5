#pragma once

// The on-screen pieces of a capture session, made by the window layer and handed to the recording
// controller at start-up (the application installs them; tests install fakes). The controller
// owns what they make and drops it at the session's stop.
//
// Threads: main thread only.

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace nembor {

class SessionControls;

// The floating control bar: shown without taking focus; hide() stores its position and takes it off
// the screen.
class SessionPanel {
public:
    virtual ~SessionPanel() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Its frame in global points while it is visible.
    virtual std::optional<QRectF> visibleFrame() const = 0;
};

// The tray item showing the elapsed time; removed from the tray when destroyed.
class SessionStatusItem {
public:
    virtual ~SessionStatusItem() = default;
    // Refreshes the mark and time at once (the item also refreshes itself twice a second).
    virtual void update() = 0;
};

struct SessionViews {
    // Counts down `seconds` on `screen` (none: no panel) and calls `done` once when over.
    std::function<void(QScreen* screen, int seconds, std::function<void()> done)> showCountdown;
    // A control bar for the session, placed for `screen` (may be null), not yet shown.
    std::function<std::unique_ptr<SessionPanel>(SessionControls& controls, QScreen* screen)> makeControlBar;
    // A tray item for the session, already visible and refreshing.
    std::function<std::unique_ptr<SessionStatusItem>(SessionControls& controls)> makeStatusItem;
};

} // namespace nembor
