#include "editor-ui/CalloutGeometry.h"

#include "editor/CalloutDefaults.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

namespace {

constexpr double handleReach = 12;
constexpr double arrowReach = 14;
constexpr double headLength = 14;
constexpr double shaftHalfWidth = 1.5;
constexpr double headHalfAngle = 0.17 * std::numbers::pi;

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

FocusPoint clamped(FocusPoint p) {
    return {clamp01(p.x), clamp01(p.y)};
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QRectF spanned(QPointF a, QPointF b) {
    return QRectF(a, b).normalized();
}

} // namespace

QPointF calloutCanvasPoint(FocusPoint point, const QRectF& image) {
    return {image.left() + point.x * image.width(), image.top() + point.y * image.height()};
}

FocusPoint calloutFraction(QPointF point, const QRectF& image) {
    return {clamp01((point.x() - image.left()) / std::max(image.width(), 1.0)),
            clamp01((point.y() - image.top()) / std::max(image.height(), 1.0))};
}

std::vector<QPointF> calloutHandlePoints(const Callout& callout, const QRectF& image) {
    if (isBadge(callout.kind)) return {};
    return {calloutCanvasPoint(callout.a, image), calloutCanvasPoint(callout.b, image)};
}

bool calloutHits(const Callout& callout, const QRectF& image, QPointF point) {
    if (isBadge(callout.kind)) return true;
    const QPointF A = calloutCanvasPoint(callout.a, image);
    const QPointF B = calloutCanvasPoint(callout.b, image);
    if (isArea(callout.kind)) {
        const QRectF r = spanned(A, B);
        return point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() &&
               point.y() <= r.bottom();
    }
    const QPointF d = B - A;
    const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
    const double t = std::clamp(QPointF::dotProduct(point - A, d) / (length * length), 0.0, 1.0);
    return distance(point, A + t * d) < arrowReach;
}

CalloutDrag classifyCalloutDrag(const Callout& callout, const QRectF& image, QPointF start) {
    const std::vector<QPointF> handles = calloutHandlePoints(callout, image);
    CalloutDrag drag;
    if (handles.size() == 2 && distance(handles[0], start) < handleReach) {
        drag.kind = CalloutDrag::Kind::handleA;
    } else if (handles.size() == 2 && distance(handles[1], start) < handleReach) {
        drag.kind = CalloutDrag::Kind::handleB;
    } else if (calloutHits(callout, image, start)) {
        drag.kind = CalloutDrag::Kind::move;
        drag.start = callout;
        drag.anchor = calloutFraction(start, image);
    } else {
        drag.kind = CalloutDrag::Kind::draw;
        drag.anchor = calloutFraction(start, image);
    }
    return drag;
}

Callout applyCalloutDrag(Callout callout, const CalloutDrag& drag, FocusPoint p) {
    switch (drag.kind) {
    case CalloutDrag::Kind::handleA:
        callout.a = p;
        break;
    case CalloutDrag::Kind::handleB:
        callout.b = p;
        break;
    case CalloutDrag::Kind::draw:
        callout.a = drag.anchor;
        callout.b = p;
        break;
    case CalloutDrag::Kind::move: {
        const Callout& from = drag.start;
        const bool badge = isBadge(from.kind);
        const double minX = badge ? from.a.x : std::min(from.a.x, from.b.x);
        const double maxX = badge ? from.a.x : std::max(from.a.x, from.b.x);
        const double minY = badge ? from.a.y : std::min(from.a.y, from.b.y);
        const double maxY = badge ? from.a.y : std::max(from.a.y, from.b.y);
        const double dx = std::clamp(p.x - drag.anchor.x, -minX, 1 - maxX);
        const double dy = std::clamp(p.y - drag.anchor.y, -minY, 1 - maxY);
        callout.a = {from.a.x + dx, from.a.y + dy};
        callout.b = {from.b.x + dx, from.b.y + dy};
        break;
    }
    }
    return callout;
}

QPainterPath arrowPath(QPointF from, QPointF to) {
    QPainterPath path;
    if (distance(from, to) <= 2) return path;
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF n = shaftHalfWidth * QPointF(-std::sin(theta), std::cos(theta));
    const QPointF k = to - headLength * 0.8 * u;
    path.addPolygon(QPolygonF{from + n, k + n, k - n, from - n, from + n});
    path.closeSubpath();
    const QPointF left =
        to - headLength * QPointF(std::cos(theta - headHalfAngle), std::sin(theta - headHalfAngle));
    const QPointF right =
        to - headLength * QPointF(std::cos(theta + headHalfAngle), std::sin(theta + headHalfAngle));
    path.addPolygon(QPolygonF{to, left, right, to});
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

Callout changeCalloutKind(const Callout& from, Callout::Kind kind, std::int64_t nextNumber, double duration) {
    using Kind = Callout::Kind;
    Callout c = calloutOfKind(kind, nextNumber);
    c.id = from.id;
    c.start = from.start;
    c.end = from.end;
    c.entrance = from.entrance;
    if (kind != Kind::spotlight && from.kind != Kind::spotlight) c.color = from.color;
    const double minX = std::min(from.a.x, from.b.x);
    const double maxY = std::max(from.a.y, from.b.y);
    if (isArea(kind) && (isArea(from.kind) || from.kind == Kind::arrow)) {
        c.a = from.a;
        c.b = from.b;
    } else if (kind == Kind::arrow && isArea(from.kind)) {
        c.a = {minX - 0.08, maxY + 0.08};
        c.b = {minX, maxY};
    } else if (isBadge(kind)) {
        c.a = isBadge(from.kind) ? from.a : FocusPoint{(from.a.x + from.b.x) / 2, (from.a.y + from.b.y) / 2};
    }
    c.a = clamped(c.a);
    c.b = clamped(c.b);
    return c.clamped(duration);
}

QString calloutHint(Callout::Kind kind) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("CalloutEditor", text); };
    switch (kind) {
    case Callout::Kind::box:
    case Callout::Kind::circle:
        return tr("Drag over what to mark. Drag inside to move it, or a corner to resize it.");
    case Callout::Kind::arrow:
        return tr("Drag from where the arrow starts to what it points at. Drag an end to change it.");
    case Callout::Kind::spotlight:
        return tr("Drag over what to show. Everything else is dimmed while it shows.");
    case Callout::Kind::number:
        return tr("Drag the number to where it goes. Numbers mark steps in order.");
    case Callout::Kind::note:
        return tr("Drag the note to where it goes, and type a few words.");
    }
    return {};
}

bool calloutNoteTextIsBlack(const RGBA& color) {
    return color.red + color.green > 1.4;
}

} // namespace nembor
