#include "editor-ui/AreaCanvas.h"

#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr double cornerReach = 12;

} // namespace

QRectF areaBoxRect(const NormalizedBox& box, const QRectF& image) {
    return {image.left() + box.x * image.width(), image.top() + box.y * image.height(),
            box.width * image.width(), box.height * image.height()};
}

QPointF areaFraction(QPointF point, const QRectF& image) {
    return {(point.x() - image.left()) / std::max(image.width(), 1.0),
            (point.y() - image.top()) / std::max(image.height(), 1.0)};
}

AreaDrag classifyAreaDrag(const NormalizedBox& box, const QRectF& image, QPointF press) {
    const QRectF r = areaBoxRect(box, image);
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    const QPointF opposite[] = {r.bottomRight(), r.bottomLeft(), r.topRight(), r.topLeft()};
    AreaDrag drag;
    for (int i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - press;
        if (std::hypot(d.x(), d.y()) < cornerReach) {
            drag.kind = AreaDrag::Kind::resize;
            drag.anchor = areaFraction(opposite[i], image);
            return drag;
        }
    }
    const QPointF p = areaFraction(press, image);
    if (press.x() >= r.left() && press.x() < r.right() && press.y() >= r.top() && press.y() < r.bottom()) {
        drag.kind = AreaDrag::Kind::move;
        drag.offset = p - QPointF(box.x, box.y);
        return drag;
    }
    drag.kind = AreaDrag::Kind::draw;
    drag.anchor = p;
    return drag;
}

NormalizedBox applyAreaDrag(NormalizedBox box, const AreaDrag& drag, QPointF q) {
    if (drag.kind != AreaDrag::Kind::move) return NormalizedBox::spanning(drag.anchor, q);
    box.x = std::min(1 - box.width, std::max(0.0, q.x() - drag.offset.x()));
    box.y = std::min(1 - box.height, std::max(0.0, q.y() - drag.offset.y()));
    return box;
}

AreaCanvas::AreaCanvas(QWidget* parent) : PictureCanvas(parent) {
    setObjectName(QStringLiteral("areaCanvas"));
    setAccessibleName(tr("Area picture", "The still picture the hidden area is drawn on"));
    setMinimumHeight(340);
}

void AreaCanvas::setBox(const NormalizedBox& box) {
    if (box == box_) return;
    box_ = box;
    update();
}

void AreaCanvas::setKind(BlurRegion::Kind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    update();
}

void AreaCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPicture(painter);
    const QColor accent = themeColor(ThemeRole::appAccent, palette());
    const QRectF r = areaBoxRect(box_, imageRect());
    QColor fill = accent;
    fill.setAlphaF(0.25f);
    QPainterPath shape;
    shape.addRoundedRect(r, 4, 4);
    painter.fillPath(shape, fill);
    QPen dashed(accent, 2);
    dashed.setDashPattern({3, 2}); // 6 on, 4 off at a width of 2
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    const QString symbol = kind_ == BlurRegion::Kind::pixelate ? QStringLiteral("square.grid.3x3.fill")
                                                               : QStringLiteral("drop.fill");
    const QPixmap mark = symbolPixmap(symbol, 18, Qt::white, devicePixelRatioF());
    if (!mark.isNull()) painter.drawPixmap(r.center() - QPointF(9, 9), mark);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::white);
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        painter.drawEllipse(corner, 5, 5);
}

void AreaCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    drag_ = classifyAreaDrag(box_, imageRect(), event->position());
    dragTo(event->position());
}

void AreaCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) dragTo(event->position());
}

void AreaCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    dragTo(event->position());
    drag_.reset();
}

void AreaCanvas::dragTo(QPointF point) {
    const NormalizedBox next = applyAreaDrag(box_, *drag_, areaFraction(point, imageRect()));
    if (next == box_) return;
    box_ = next;
    update();
    Q_EMIT boxChanged(box_);
}

} // namespace nembor
