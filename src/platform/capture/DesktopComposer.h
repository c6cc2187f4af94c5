#pragma once

// Takes this application's own windows out of a picture of the display, the way X11 compositing
// managers build the screen: wherever one of our top-level windows lies, the picture is painted
// again from the desktop background and the other top-level windows beneath and above it, in
// stacking order, each read from its Composite pixmap (the window's own contents, also where it is
// covered) through MIT-SHM. Each window read has a damage object of its own, and a window whose
// contents did not change since it was last read is not read again.
//
// A window is ours when it or a window inside it says this process's id (_NET_WM_PID, which Qt
// sets on every window it makes): a window manager wraps each client in a frame of its own, and the
// frame counts by its client.
//
// Our windows are looked for after the picture is read, and after the events that came with it
// were handled: the server sends a window's moves before the answer to a read made after them, so
// every place one of our windows took up to the moment of the read is known, and each is painted
// again (a window dragged or resized while the picture is read shows wherever it stood then). A
// compositing manager draws the screen a moment after windows move, so with one the places our
// windows left stay painted over a little longer (see the constructor).
//
// While none of our windows lies on the area the plain picture of the display is already right,
// and nothing more is done. The root window's subwindows are redirected (automatically, so the
// server keeps drawing the screen itself) when one first does, and stay so until the composer
// goes. Internal to this folder.
//
// Threads: made, used and destroyed on the capture thread that owns the connection.

#include "platform/capture/XcbSupport.h"

#include <xcb/damage.h>

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nembor {

class DesktopComposer {
public:
    // `area` is the part of the root window the picture shows, in root pixels. Selects the root
    // window's structure events on the connection. `compositingManager` says that one draws the
    // screen: 32-bit windows are then blended over what lies beneath them (it shows them so), else
    // they are copied as they are; and since it draws the screen a moment after windows move, a
    // frame that one of our windows left stays painted over for OwnOverlays::settleSeconds after
    // the move was known.
    DesktopComposer(xcb_connection_t* connection, xcb_window_t root, QRect area, bool compositingManager);
    ~DesktopComposer();
    DesktopComposer(const DesktopComposer&) = delete;
    DesktopComposer& operator=(const DesktopComposer&) = delete;

    // Takes one event of the connection; true when it was the composer's (a window was mapped,
    // moved, restacked or changed its contents), which asks for a new picture.
    bool handle(const xcb_generic_event_t* event);

    // Whether the picture just read needs our windows taken out: one of them is viewable on the
    // area, or stood there since the last call. Call it after the picture is read and the events
    // read along with it (xcb_poll_for_queued_event) went through handle().
    bool leavesOutOwnWindows();
    // How many of our windows lie on the area (as of the last leavesOutOwnWindows()).
    std::size_t ownWindowCount() const { return ownFrames_.size(); }

    // Paints over `canvas`, the picture of the area read from the root window (its top-left pixel
    // is the area's), the parts that our windows may cover in it (as of the last
    // leavesOutOwnWindows()). False when the server failed us.
    bool repair(QImage& canvas);

    struct TopLevel {
        xcb_window_t id = 0;
        QRect frame; // root pixels, border included
        std::uint8_t depth = 0;
        bool viewable = false;
        bool own = false;
        xcb_damage_damage_t damage = 0;
        xcb_pixmap_t pixmap = 0;
        bool stale = true; // the contents changed since `piece` was read
        QRect pieceRect;   // window pixels of `piece`
        QImage piece;
    };

private:
    // Reads the top-level windows anew; gives the frames that our windows (ours now, or ours at
    // the last refresh) had since the last refresh: the frames they had then and those that their
    // creation and moves since said.
    QRegion refresh();
    template <class Event> void moved(const Event* event);
    bool isOwn(xcb_window_t window);
    bool saysOurProcess(xcb_window_t window);
    void redirect(bool on);
    void release(TopLevel& window);
    bool read(TopLevel& window, const QRect& part);
    bool readPixmap(xcb_pixmap_t pixmap, const QRect& part, QImage& into, QImage::Format format);
    void paintBackground(QImage& canvas, const QRegion& covered);
    // The mean colour of the desktop where it shows in `canvas` right beside where our windows may
    // stand (the pixels along the outside of that region that no top-level window covers); nothing
    // where it shows nowhere.
    std::optional<QRgb> desktopBesideOwnWindows(const QImage& canvas) const;
    // Paints the parts (root pixels) of `piece`, whose top-left pixel lies at `origin`.
    void paint(QImage& canvas, const QImage& piece, QPoint origin, const QRegion& parts, bool blend) const;

    xcb_connection_t* c_;
    xcb_window_t root_;
    QRect area_;
    bool compositing_;
    bool treeChanged_ = true;
    bool redirected_ = false;
    xcb_atom_t pidAtom_ = 0;
    xcb_atom_t wallpaperAtoms_[2] = {};
    std::uint8_t damageEvent_ = 0;
    std::vector<TopLevel> stack_;                      // bottom to top
    std::unordered_map<xcb_window_t, bool> ownership_; // of viewable windows, until they change
    std::vector<QRect> ownFrames_;                     // ours on the area, root pixels
    // The frames top-level windows were created with or moved to since the last refresh, in the
    // order the server said so.
    std::vector<std::pair<xcb_window_t, QRect>> moves_;
    QRegion covered_; // where our windows may stand in the picture: root pixels on the area
    struct Left {
        QRect frame;
        double until; // CLOCK_MONOTONIC seconds
    };
    std::vector<Left> left_; // with a compositing manager: frames our windows may still be shown at
    xcb::Segment scratch_;   // pieces are read into it
    // The desktop background: the wallpaper pixmap a wallpaper setter published on the root
    // window; when there is none or it cannot be read, the colour the desktop shows beside our
    // windows (a root background set as a plain colour cannot be read back from the server), the
    // one seen last where it shows nowhere, and black before it was ever seen.
    bool wallpaperChanged_ = true;
    xcb_pixmap_t wallpaper_ = 0; // not ours: its setter owns it
    QRect wallpaperRect_;        // root pixels of `wallpaperPiece`
    QImage wallpaperPiece_;
    QRgb desktopColour_ = qRgb(0, 0, 0);
};

} // namespace nembor
