#pragma once

// The floating session control bar: a frameless tool window that never takes focus or activates
// the application, dragged by its background, holding a SessionControlView. Its last position is
// kept in the user defaults under "controlBarOrigin" as the point text "{x, y}": the window's
// top-left corner in Qt's global coordinates, at the bar's usual size (without a note, which makes
// it taller for a while) where the person left it, moved inside the screen where it was dropped
// partly past an edge. The position is written only by hide() and read only when a bar is made.
//
// Threads: main thread only.

#include "recording/SessionViews.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace nembor {

class SessionControls;
class SessionControlView;
class SettingsStore;

// "{x, y}" of a point, and back. Reading accepts blanks around the numbers and fractions (rounded
// to the nearest pixel); any other text is none.
QString pointText(QPoint point);
std::optional<QPoint> pointFromText(const QString& text);

class SessionControlPanel : public SessionPanel {
public:
    static inline const QString originKey = QStringLiteral("controlBarOrigin");

    // A bar for the controls, placed for the screen (null: the primary screen), not yet shown.
    SessionControlPanel(SessionControls& controls, QScreen* screen, SettingsStore& settings);
    ~SessionControlPanel() override;

    void show() override;
    // Stores the position under "controlBarOrigin" (the usual size's, while a note shows), then
    // takes the bar off the screen.
    void hide() override;
    std::optional<QRectF> visibleFrame() const override;

    // Where a new bar of the size goes: the stored point when the whole bar lies inside one of the
    // available areas (edges may touch), else centred horizontally on `sessionArea` with its lower
    // edge 28 px above that area's bottom; the origin without any area.
    static QPoint initialOrigin(const std::optional<QString>& stored,
                                const std::vector<QRect>& availableAreas,
                                const std::optional<QRect>& sessionArea, QSize barSize);
    // The same over the screens of the application: their available geometries in Qt's order, and
    // the given screen's (else the primary screen's, else the first screen's) as the session's area.
    static QPoint initialOrigin(const SettingsStore& settings, QScreen* screen, QSize barSize);

    QWidget* window() const;
    SessionControlView* view() const { return view_; }

private:
    SettingsStore& settings_;
    std::unique_ptr<QWidget> window_;
    SessionControlView* view_ = nullptr;
};

} // namespace nembor
