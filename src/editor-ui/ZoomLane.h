#pragma once

// The zoom lane of the timeline strip without painting: which zooms it shows while a bar is being
// dragged, where each bar and its two resize handles lie, what part of a bar a point hits, and
// what a pointer gesture on a bar means (a click, a live move or resize, or its end). The strip
// paints and routes the pointer from these; tests check them as tables.
//
// Times are source seconds; points are the strip's own coordinates.

#include "model/ZoomEdit.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace nembor {

class TimeScale;

// A zoom being dragged: moved by `offset` seconds so far, or one edge resized to `time`.
struct ZoomDrag {
    enum class Kind { move, resize };
    QUuid id;
    Kind kind = Kind::move;
    double offset = 0;
    ZoomEdits::Edge edge = ZoomEdits::Edge::end;
    double time = 0;

    bool operator==(const ZoomDrag&) const = default;
};

// The zooms the lane shows: the list as it stands, or with the drag applied by the same rules the
// model stores it with on release (moves keep the length within the neighbours; an edge stops at
// its neighbour and at 0.6 s of length).
std::vector<ZoomEdit> displayedZooms(std::vector<ZoomEdit> zooms, const std::optional<ZoomDrag>& drag,
                                     double duration);

// The ramp length of the automatic zoom timing at a zoom speed: 2.2 s at 0 or less, else
// 0.6 + 1.6 × (1 − min(speed, 1)) s.
double zoomTransition(double zoomSpeed);

struct ZoomBarGeometry {
    QRectF box;         // w × 20 at x(start), w at least 2
    double ramp = 0;    // the fraction of the width each fade takes, at most 0.5
    QRectF startHandle; // handles are min(w / 4, 7) wide at each end
    QRectF endHandle;
    bool showsDepth = false; // w > 34
    bool showsScope = false; // a fixed focus point and w > 52
};
ZoomBarGeometry zoomBarGeometry(const ZoomEdit& zoom, double transition, const TimeScale& scale,
                                double laneTop);

// The depth as the bar writes it: "1.8x", in the interface's language.
QString zoomDepthText(double depth);

// What part of a bar a point is on; handles lie over the body.
enum class ZoomBarPart { body, startHandle, endHandle };
struct ZoomBarHit {
    QUuid id;
    ZoomBarPart part = ZoomBarPart::body;
};
// The bar under a point, the later of two overlapping bars winning.
std::optional<ZoomBarHit> zoomBarAt(const std::vector<ZoomEdit>& zooms, double transition,
                                    const TimeScale& scale, double laneTop, QPointF point);

// What a pointer gesture on a bar means at one of its moments. A body drag starts once the
// pointer has moved 3 points across and ends as a click when it comes back under that; a handle
// drag starts at 1 point of movement and always resizes.
struct ZoomGestureStep {
    enum class Action { none, tap, move, resize };
    Action action = Action::none;
    bool ended = false;
};
ZoomGestureStep classifyZoomGesture(ZoomBarPart part, QPointF press, QPointF now, bool released,
                                    bool started);

} // namespace nembor
