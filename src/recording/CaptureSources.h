#pragma once

// What can be recorded: the displays and windows of the X server, what each is called, a small
// picture of a window, the screen that holds most of a window, and the displays with their frame
// rates. Every call reads the X server afresh; all run on the caller's thread (the main thread in
// the application) and may block briefly on X round trips.

#include "platform/capture/ScreenContent.h"
#include "model/RecordingDisplay.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace nembor {

struct DisplayChoice {
    ScreenDisplay display;
    QString name;

    std::uint32_t id() const { return display.id; }
};

struct WindowChoice {
    ScreenWindow window;
    QString appName;
    QString title;              // empty when the window has none
    std::optional<QImage> icon; // none here: X windows carry no application icon we read

    std::uint32_t id() const { return window.id; }
    // The application name alone when the title is empty, else "name - title".
    QString label() const;
};

// Application ids whose windows are never offered.
const std::set<QString>& excludedWindowOwners();

std::expected<std::pair<std::vector<DisplayChoice>, std::vector<WindowChoice>>, CaptureError>
loadCaptureSources();

DisplayChoice displayChoice(const ScreenDisplay& display);
// The choice of a window, or none when it is not offered: not a normal window, off screen,
// smaller than 120 × 80, without an owner, one of this program's own, or an excluded owner's.
std::optional<WindowChoice> windowChoice(const ScreenWindow& window, std::int64_t ownProcessId);

// A preview of the window: its longer side brought down to 480 points at two pixels per point.
std::expected<QImage, CaptureError> captureWindowThumbnail(const ScreenWindow& window);
QSize thumbnailPixelSize(QSizeF windowSize);

// The display sharing the largest area with the rectangle; the earlier one on ties, the first
// when it touches none, none when there are no displays.
std::optional<ScreenDisplay> bestScreen(const std::vector<ScreenDisplay>& displays, const QRectF& rect);
std::optional<ScreenDisplay> bestScreen(const QRectF& rect);

// The record of a display: the key is its EDID-based UUID, or "display-" and its id without one.
RecordingDisplay recordingDisplay(const ScreenDisplay& display);
std::vector<RecordingDisplay> allRecordingDisplays();
// The display under the rectangle's centre, or the primary display when none is.
std::optional<RecordingDisplay> recordingDisplayContaining(const QRectF& rect);

} // namespace nembor
