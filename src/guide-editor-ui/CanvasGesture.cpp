#include "guide-editor-ui/CanvasGesture.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>

namespace nembor {

namespace {

using Tool = GuideEditorModel::Tool;

constexpr double handleReach = 10;     // points around a selected mark's handle
constexpr double cropCornerReach = 14; // points around a crop corner
constexpr double boxSlack = 6;         // points a box grows by for hit testing
constexpr double leastGesture = 3;     // points a gesture must travel to change anything

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

// The point of a box opposite to corner i, in fractions.
GuidePoint oppositeCorner(const GuideRect& box, int corner) {
    switch (corner) {
    case 0:
        return {box.x + box.width, box.y + box.height};
    case 1:
        return {box.x, box.y + box.height};
    case 2:
        return {box.x + box.width, box.y};
    default:
        return {box.x, box.y};
    }
}

std::optional<int> cornerNear(const QRectF& box, QPointF q, double reach) {
    const auto corners = boxCorners(box);
    for (int i = 0; i < 4; ++i)
        if (distance(corners[std::size_t(i)], q) < reach) return i;
    return std::nullopt;
}

// How far a range [low, high] may move by `delta` and stay within 0...1.
double limitedShift(double delta, double low, double high) {
    return std::clamp(delta, -low, 1 - high);
}

bool isBoxKind(GuideAnnotation::Kind kind) {
    return kind != GuideAnnotation::Kind::arrow;
}

double segmentDistance(QPointF q, QPointF s, QPointF e) {
    const QPointF se = e - s;
    const double lengthSquared = se.x() * se.x() + se.y() * se.y();
    double t = (q.x() - s.x()) * se.x() + (q.y() - s.y()) * se.y();
    if (lengthSquared > 1) t /= lengthSquared;
    t = std::clamp(t, 0.0, 1.0);
    return distance(q, s + t * se);
}

class DrawTool final : public CanvasTool {
public:
    explicit DrawTool(GuideAnnotation::Kind kind) : kind_(kind) {}

    CanvasGesture press(const CanvasContext& context, QPointF q,
                        std::optional<std::optional<QUuid>>&) const override {
        GuideAnnotation mark;
        mark.id = QUuid::createUuid();
        mark.kind = kind_;
        mark.start = mark.end = clamped(context.layout.fraction(q));
        return {CanvasDrag{CanvasDrag::Kind::drawing, mark, {}}, std::nullopt};
    }

    CanvasDrag move(const CanvasContext& context, const CanvasGesture& gesture, QPointF current,
                    QPointF) const override {
        CanvasDrag drag = *gesture.drag;
        drag.annotation.end = clamped(context.layout.fraction(current));
        return drag;
    }

    CanvasCommit release(const CanvasContext& context, const CanvasDrag& drag,
                         double travelled) const override {
        if (travelled < leastGesture) return {};
        const GuideAnnotation& mark = drag.annotation;
        const double dx = (mark.end.x - mark.start.x) * context.layout.pixelWidth;
        const double dy = (mark.end.y - mark.start.y) * context.layout.pixelHeight;
        const bool large = mark.kind == GuideAnnotation::Kind::arrow ? std::hypot(dx, dy) >= 8
                                                                     : std::abs(dx) >= 4 && std::abs(dy) >= 4;
        if (!large) return {};
        return {CanvasCommit::Kind::add, mark, {}};
    }

private:
    GuideAnnotation::Kind kind_;
};

class SelectTool final : public CanvasTool {
public:
    CanvasGesture press(const CanvasContext& context, QPointF q,
                        std::optional<std::optional<QUuid>>& selection) const override {
        const CanvasLayout& layout = context.layout;
        const GuidePoint pc = clamped(layout.fraction(q));
        const auto& marks = context.step.annotations;
        if (const auto selected = selectedAnnotation(marks, context.selectedAnnotation)) {
            std::optional<CanvasHold> hold;
            if (isBoxKind(selected->kind)) {
                if (const auto corner = cornerNear(layout.viewRect(selected->box()), q, handleReach))
                    hold = CanvasHold{CanvasHold::Kind::corner, {}, *corner};
            } else if (distance(layout.viewPoint(selected->start), q) < handleReach) {
                hold = CanvasHold{CanvasHold::Kind::start, {}, 0};
            } else if (distance(layout.viewPoint(selected->end), q) < handleReach) {
                hold = CanvasHold{CanvasHold::Kind::end, {}, 0};
            }
            if (hold) return {CanvasDrag{CanvasDrag::Kind::editing, *selected, {}}, hold};
        }
        if (const auto hit = hitAnnotation(marks, layout, q)) {
            selection = std::optional<QUuid>(hit->id);
            return {CanvasDrag{CanvasDrag::Kind::editing, *hit, {}},
                    CanvasHold{CanvasHold::Kind::body, pc, 0}};
        }
        selection = std::optional<QUuid>();
        return {CanvasDrag{CanvasDrag::Kind::idle, {}, {}}, std::nullopt};
    }

    CanvasDrag move(const CanvasContext& context, const CanvasGesture& gesture, QPointF current,
                    QPointF start) const override {
        const CanvasDrag& drag = *gesture.drag;
        if (drag.kind != CanvasDrag::Kind::editing || !gesture.hold) return drag;
        const auto& marks = context.step.annotations;
        const auto saved = std::find_if(marks.begin(), marks.end(),
                                        [&](const GuideAnnotation& a) { return a.id == drag.annotation.id; });
        if (saved == marks.end()) return drag;
        const GuideAnnotation& o = *saved;
        const GuidePoint p = context.layout.fraction(current);
        GuideAnnotation next = o;
        switch (gesture.hold->kind) {
        case CanvasHold::Kind::body: {
            const GuidePoint s = context.layout.fraction(start);
            const GuidePoint a = clamped(o.start), b = clamped(o.end);
            const double dx = limitedShift(p.x - s.x, std::min(a.x, b.x), std::max(a.x, b.x));
            const double dy = limitedShift(p.y - s.y, std::min(a.y, b.y), std::max(a.y, b.y));
            next.start = {o.start.x + dx, o.start.y + dy};
            next.end = {o.end.x + dx, o.end.y + dy};
            break;
        }
        case CanvasHold::Kind::corner:
            next.start = oppositeCorner(o.box(), gesture.hold->corner);
            next.end = clamped(p);
            break;
        case CanvasHold::Kind::start:
            next.start = clamped(p);
            break;
        case CanvasHold::Kind::end:
            next.end = clamped(p);
            break;
        }
        return {CanvasDrag::Kind::editing, next, {}};
    }

    CanvasCommit release(const CanvasContext&, const CanvasDrag& drag, double travelled) const override {
        if (drag.kind != CanvasDrag::Kind::editing || travelled < leastGesture) return {};
        return {CanvasCommit::Kind::update, drag.annotation, {}};
    }
};

class CropTool final : public CanvasTool {
public:
    CanvasGesture press(const CanvasContext& context, QPointF q,
                        std::optional<std::optional<QUuid>>&) const override {
        const GuideRect c = context.step.crop.value_or(GuideRect{0, 0, 1, 1});
        const QRectF r = context.layout.viewRect(c);
        std::optional<CanvasHold> hold;
        if (const auto corner = cornerNear(r, q, cropCornerReach))
            hold = CanvasHold{CanvasHold::Kind::corner, {}, *corner};
        else if (context.step.crop && r.contains(q))
            hold = CanvasHold{CanvasHold::Kind::body, clamped(context.layout.fraction(q)), 0};
        return {CanvasDrag{CanvasDrag::Kind::cropping, {}, c}, hold};
    }

    CanvasDrag move(const CanvasContext& context, const CanvasGesture& gesture, QPointF current,
                    QPointF start) const override {
        const GuidePoint p = context.layout.fraction(current);
        const GuidePoint s = context.layout.fraction(start);
        const GuideRect c = context.step.crop.value_or(GuideRect{0, 0, 1, 1});
        GuideRect next;
        if (!gesture.hold) {
            next = GuideRect::spanning(clamped(s), clamped(p));
        } else if (gesture.hold->kind == CanvasHold::Kind::body) {
            const double dx = limitedShift(p.x - s.x, c.x, c.x + c.width);
            const double dy = limitedShift(p.y - s.y, c.y, c.y + c.height);
            next = {c.x + dx, c.y + dy, c.width, c.height};
        } else {
            next = GuideRect::spanning(clamped(oppositeCorner(c, gesture.hold->corner)), clamped(p));
        }
        return {CanvasDrag::Kind::cropping, {}, next};
    }

    CanvasCommit release(const CanvasContext&, const CanvasDrag& drag, double travelled) const override {
        if (drag.kind != CanvasDrag::Kind::cropping || travelled < leastGesture) return {};
        return {CanvasCommit::Kind::crop, {}, drag.rect};
    }
};

} // namespace

const CanvasTool& canvasTool(Tool tool) {
    static const SelectTool select;
    static const DrawTool arrow(GuideAnnotation::Kind::arrow);
    static const DrawTool highlight(GuideAnnotation::Kind::highlight);
    static const DrawTool redact(GuideAnnotation::Kind::redaction);
    static const CropTool crop;
    switch (tool) {
    case Tool::arrow:
        return arrow;
    case Tool::highlight:
        return highlight;
    case Tool::redact:
        return redact;
    case Tool::crop:
        return crop;
    case Tool::select:
        break;
    }
    return select;
}

CanvasOutcome advanceGesture(const CanvasContext& context, const CanvasGesture& gesture,
                             const CanvasEvent& event) {
    CanvasOutcome outcome;
    const CanvasTool& tool = canvasTool(context.tool);
    switch (event.kind) {
    case CanvasEvent::Kind::move:
        outcome.takesFocus = true;
        outcome.gesture = gesture;
        if (!outcome.gesture.drag) outcome.gesture = tool.press(context, event.start, outcome.selection);
        if (!outcome.gesture.drag) return outcome;
        if (outcome.gesture.drag->kind != CanvasDrag::Kind::idle) {
            // A press that changed the selection moves the mark it picked.
            CanvasContext now = context;
            if (outcome.selection) now.selectedAnnotation = *outcome.selection;
            outcome.gesture.drag = tool.move(now, outcome.gesture, event.current, event.start);
        }
        return outcome;
    case CanvasEvent::Kind::release:
        if (gesture.drag)
            outcome.commit = tool.release(context, *gesture.drag, distance(event.start, event.current));
        return outcome;
    case CanvasEvent::Kind::toolChange:
        outcome.gesture = gesture;
        outcome.gesture.drag.reset();
        return outcome;
    case CanvasEvent::Kind::escape:
        outcome.selection = std::optional<QUuid>();
        return outcome;
    }
    return outcome;
}

std::vector<GuideAnnotation> displayedAnnotations(const GuideStep& step,
                                                  const std::optional<CanvasDrag>& drag) {
    std::vector<GuideAnnotation> list = step.annotations;
    if (!drag) return list;
    if (drag->kind == CanvasDrag::Kind::editing) {
        for (GuideAnnotation& mark : list)
            if (mark.id == drag->annotation.id) mark = drag->annotation;
    } else if (drag->kind == CanvasDrag::Kind::drawing) {
        list.push_back(drag->annotation);
    }
    return list;
}

std::optional<GuideAnnotation> selectedAnnotation(const std::vector<GuideAnnotation>& list,
                                                  const std::optional<QUuid>& id) {
    if (!id || id->isNull()) return std::nullopt;
    for (const GuideAnnotation& mark : list)
        if (mark.id == *id) return mark;
    return std::nullopt;
}

std::array<QPointF, 4> boxCorners(const QRectF& box) {
    return {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
}

std::optional<GuideAnnotation> hitAnnotation(const std::vector<GuideAnnotation>& list,
                                             const CanvasLayout& layout, QPointF q) {
    const double arrowReach = std::max(3 * layout.lineUnit(), 8.0);
    for (auto mark = list.rbegin(); mark != list.rend(); ++mark) {
        if (isBoxKind(mark->kind)) {
            const QRectF box = layout.viewRect(GuideRect::spanning(clamped(mark->start), clamped(mark->end)))
                                   .adjusted(-boxSlack, -boxSlack, boxSlack, boxSlack);
            if (box.contains(q)) return *mark;
        } else if (segmentDistance(q, layout.viewPoint(mark->start), layout.viewPoint(mark->end)) <
                   arrowReach) {
            return *mark;
        }
    }
    return std::nullopt;
}

} // namespace nembor
