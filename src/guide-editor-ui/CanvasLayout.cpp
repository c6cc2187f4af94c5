#include "guide-editor-ui/CanvasLayout.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

double atLeastOne(double value) {
    return value > 1 ? value : 1;
}

} // namespace

GuideRect shownRegion(const GuideStep& step, bool cropTool) {
    if (cropTool || !step.crop) return {0, 0, 1, 1};
    return *step.crop;
}

CanvasLayout CanvasLayout::fit(const GuideStep& step, bool cropTool, QSizeF size) {
    CanvasLayout layout;
    layout.pixelWidth = atLeastOne(step.pixelWidth);
    layout.pixelHeight = atLeastOne(step.pixelHeight);
    layout.shown = shownRegion(step, cropTool);
    const double w = atLeastOne(layout.shown.width * layout.pixelWidth);
    const double h = atLeastOne(layout.shown.height * layout.pixelHeight);
    layout.scale =
        std::min(atLeastOne(size.width() - 2 * margin) / w, atLeastOne(size.height() - 2 * margin) / h);
    layout.frame = QRectF((size.width() - w * layout.scale) / 2, (size.height() - h * layout.scale) / 2,
                          w * layout.scale, h * layout.scale);
    return layout;
}

QRectF CanvasLayout::pictureRect() const {
    return {frame.left() - shown.x * pixelWidth * scale, frame.top() - shown.y * pixelHeight * scale,
            pixelWidth * scale, pixelHeight * scale};
}

double CanvasLayout::lineUnit() const {
    return scale * std::max(std::min(pixelWidth, pixelHeight) / 400, 2.0);
}

QPointF CanvasLayout::viewPoint(GuidePoint point) const {
    const QRectF p = pictureRect();
    return {p.left() + point.x * p.width(), p.top() + point.y * p.height()};
}

QRectF CanvasLayout::viewRect(GuideRect rect) const {
    const QRectF p = pictureRect();
    return {p.left() + rect.x * p.width(), p.top() + rect.y * p.height(), rect.width * p.width(),
            rect.height * p.height()};
}

GuidePoint CanvasLayout::fraction(QPointF point) const {
    const QRectF p = pictureRect();
    return {(point.x() - p.left()) / atLeastOne(p.width()), (point.y() - p.top()) / atLeastOne(p.height())};
}

GuidePoint clamped(GuidePoint point) {
    return {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
}

std::optional<ArrowShape> arrowShape(QPointF start, QPointF end, double lineUnit, double scale) {
    const double length = QLineF(start, end).length();
    if (length <= 1) return std::nullopt;
    const QPointF d = (end - start) / length;
    const QPointF n(-d.y(), d.x());
    ArrowShape shape;
    shape.headLength = std::min(0.6 * length, std::max(7 * lineUnit, 16 * scale));
    const QPointF base = end - shape.headLength * d;
    shape.head = QPolygonF({end, base + 0.45 * shape.headLength * n, base - 0.45 * shape.headLength * n});
    shape.shaftStart = start;
    shape.shaftEnd = end - 0.85 * shape.headLength * d;
    return shape;
}

} // namespace nembor
