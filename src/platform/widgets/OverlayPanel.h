#pragma once

// A click-through, frameless, translucent window above every other window that shows one
// picture: the step flight's canvas. It never takes the focus or the pointer (presses go to what
// lies below), has no frame, no shadow and no task-bar entry, and is left alone by the window
// manager, so it stays above everything on whichever workspace is shown. While it is on screen
// it is noted in OwnOverlays, so that screen pictures meant for the user's guide leave it out.
//
// Main thread only.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

class QWindow;

namespace nembor {

class OverlayPanel {
public:
    // Whether translucent overlays can be shown here: on X11 only while a compositing manager
    // runs (without one their clear parts would cover the screen in black).
    static bool canShow();

    // A hidden panel over `geometry`, global desktop points.
    explicit OverlayPanel(const QRect& geometry);
    ~OverlayPanel();
    OverlayPanel(const OverlayPanel&) = delete;
    OverlayPanel& operator=(const OverlayPanel&) = delete;

    // The picture that fills the panel (drawn scaled to its size); replaces the previous one.
    void setPicture(const QImage& picture);
    const QImage& picture() const;

    // Brings the panel to the front, over every window, without activating it.
    void show();
    // Takes the panel off screen; it can be shown again.
    void hide();
    bool isVisible() const;
    QRect geometry() const;
    QWindow* window() const;

private:
    class Window;
    std::unique_ptr<Window> window_;
    std::uint64_t overlayToken_ = 0;
};

} // namespace nembor
