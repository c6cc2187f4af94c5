#include "editor-ui/ZoomLane.h"

#include "window-kit/InterfaceLocale.h"
#include "window-kit/TimeScale.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr double barHeight = 20;
constexpr double dragSlop = 3;

} // namespace

std::vector<ZoomEdit> displayedZooms(std::vector<ZoomEdit> zooms, const std::optional<ZoomDrag>& drag,
                                     double duration) {
    if (!drag) return zooms;
    if (drag->kind == ZoomDrag::Kind::move)
        return ZoomEdits::move(std::move(zooms), drag->id, drag->offset, duration);
    return ZoomEdits::resize(std::move(zooms), drag->id, drag->edge, drag->time, duration);
}

double zoomTransition(double zoomSpeed) {
    if (zoomSpeed <= 0) return 2.2;
    return 0.6 + 1.6 * (1 - std::min(zoomSpeed, 1.0));
}

ZoomBarGeometry zoomBarGeometry(const ZoomEdit& zoom, double transition, const TimeScale& scale,
                                double laneTop) {
    ZoomBarGeometry bar;
    const double xs = scale.x(zoom.start);
    const double w = std::max(2.0, scale.x(zoom.end) - xs);
    bar.box = QRectF(xs, laneTop, w, barHeight);
    const double rampEnd = scale.x(zoom.start + std::min((zoom.end - zoom.start) / 2, transition));
    bar.ramp = std::min(0.5, std::max(1.0, rampEnd - xs) / w);
    const double h = std::min(w * 0.25, 7.0);
    bar.startHandle = QRectF(xs, laneTop, h, barHeight);
    bar.endHandle = QRectF(xs + w - h, laneTop, h, barHeight);
    bar.showsDepth = w > 34;
    bar.showsScope = bar.showsDepth && zoom.focus.has_value() && w > 52;
    return bar;
}

QString zoomDepthText(double depth) {
    return numberText(depth, 1) + QLatin1Char('x');
}

std::optional<ZoomBarHit> zoomBarAt(const std::vector<ZoomEdit>& zooms, double transition,
                                    const TimeScale& scale, double laneTop, QPointF point) {
    for (auto zoom = zooms.rbegin(); zoom != zooms.rend(); ++zoom) {
        const ZoomBarGeometry bar = zoomBarGeometry(*zoom, transition, scale, laneTop);
        if (!bar.box.contains(point)) continue;
        // The end handle is on top of the start handle when a narrow bar makes them meet.
        if (bar.endHandle.contains(point)) return ZoomBarHit{zoom->id, ZoomBarPart::endHandle};
        if (bar.startHandle.contains(point)) return ZoomBarHit{zoom->id, ZoomBarPart::startHandle};
        return ZoomBarHit{zoom->id, ZoomBarPart::body};
    }
    return std::nullopt;
}

ZoomGestureStep classifyZoomGesture(ZoomBarPart part, QPointF press, QPointF now, bool released,
                                    bool started) {
    using Action = ZoomGestureStep::Action;
    const QPointF moved = now - press;
    if (part == ZoomBarPart::body) {
        const bool far = std::abs(moved.x()) >= dragSlop;
        if (released) return {far ? Action::move : Action::tap, true};
        return {far ? Action::move : Action::none, false};
    }
    const bool movedAtAll = started || std::hypot(moved.x(), moved.y()) >= 1;
    if (released) return {movedAtAll ? Action::resize : Action::tap, true};
    return {movedAtAll ? Action::resize : Action::none, false};
}

} // namespace nembor
