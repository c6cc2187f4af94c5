#pragma once

// What the X server can show: its displays (RandR outputs that drive a CRTC) and its top-level
// windows (a running window manager's EWMH client list, or the root's children when none runs:
// platform/input/TopLevelWindows.h), read afresh at every call. Geometry is in root-window pixels (a point is
// a pixel here), origin at the top-left corner of the screen.
//
// Every function opens its own connection to $DISPLAY; any thread may call them.

#include "platform/capture/CaptureError.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace nembor {

struct ScreenDisplay {
    std::uint32_t id = 0;                 // the RandR output (the root window when RandR has none)
    QString name;                         // the output's name, such as "HDMI-1"; empty without RandR
    QString monitorName;                  // the monitor's own name from its EDID; empty without one
    std::optional<QUuid> uuid;            // made from the monitor's EDID; none without one
    QRect frame;                          // the area it shows, in root pixels
    double refreshRate = 0;               // of its current mode, hertz; 0 when unknown
    std::vector<double> modeRefreshRates; // of every mode of the output, hertz
    bool primary = false;
};

// The monitor name an EDID block carries (its display descriptor 0xFC), trimmed; empty when the
// block has none.
QString edidMonitorName(QByteArrayView edid);

struct ScreenWindow {
    std::uint32_t id = 0;       // the client window
    QString title;              // _NET_WM_NAME or WM_NAME; empty when it has none
    QString applicationName;    // WM_CLASS's class, such as "Firefox"; empty when unknown
    QString applicationId;      // WM_CLASS's instance
    std::int64_t processId = 0; // _NET_WM_PID; 0 when unknown
    QRect frame;                // root pixels
    bool onScreen = false;      // mapped, viewable and not minimised
    int layer = 0;              // 0 for normal windows and dialogs, 1 for docks, desktops and panels

    bool hasOwner() const { return processId > 0 || !applicationName.isEmpty(); }
};

struct ScreenContent {
    std::vector<ScreenDisplay> displays; // the primary display first, then RandR's order
    std::vector<ScreenWindow> windows;   // front to back
};

// Checks that an X11 session with the extensions screen recording needs is there (XDamage,
// MIT-SHM, XFixes, RandR); the error says which is missing, or that a Wayland session needs
// an X11 session. Recording a window needs Composite too, and says so when it starts.
std::expected<void, CaptureError> probeScreenCapture();

// Whether a display recording can leave this application's own windows out of its pictures: the X
// server offers Composite. Without it the display is read as it is shown, our windows included.
bool displayCaptureLeavesOutOwnWindows();

std::expected<ScreenContent, CaptureError> readScreenContent(bool onScreenWindowsOnly);

// A picture of one window, even when covered, scaled to the size given (keeping its aspect ratio,
// centred on black). Without a compositing manager the X server keeps no picture of the parts of a
// window that other windows cover or that lie off the screen: those parts are left clear.
std::expected<QImage, CaptureError> captureWindowImage(std::uint32_t window, QSize pixelSize);

// The id of the display under a point, or none.
std::optional<std::uint32_t> displayAt(const ScreenContent& content, QPoint point);

} // namespace nembor
