#include "editor-ui/CalloutCanvas.h"

#include "platform/gui/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

QColor opaque(const RGBA& color, double alpha = 1) {
    QColor c = QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

CalloutCanvas::CalloutCanvas(QWidget* parent) : PictureCanvas(parent) {
    setObjectName(QStringLiteral("calloutCanvas"));
    setAccessibleName(tr("Callout picture", "The still picture the callout is drawn on"));
    setMinimumHeight(360);
}

void CalloutCanvas::setCallout(const Callout& callout) {
    if (callout == callout_) return;
    callout_ = callout;
    update();
}

void CalloutCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPicture(painter);
    const QRectF image = imageRect();
    paintShape(painter, image);
    const QColor accent = themeColor(ThemeRole::appAccent, palette());
    for (const QPointF& handle : calloutHandlePoints(callout_, image)) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(handle, 5, 5);
    }
}

void CalloutCanvas::paintShape(QPainter& painter, const QRectF& image) {
    const QColor color = opaque(callout_.color);
    const QPointF A = calloutCanvasPoint(callout_.a, image);
    const QPointF B = calloutCanvasPoint(callout_.b, image);
    const QRectF r = QRectF(A, B).normalized();
    painter.save();
    switch (callout_.kind) {
    case Callout::Kind::box: {
        const QRectF box(r.topLeft(), QSizeF(std::max(r.width(), 2.0), std::max(r.height(), 2.0)));
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, opaque(callout_.color, 0.1));
        painter.setPen(QPen(color, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1.25, 1.25, -1.25, -1.25), 4, 4);
        break;
    }
    case Callout::Kind::circle: {
        const QRectF box(r.topLeft() - QPointF(4, 4),
                         QSizeF(std::max(r.width() + 8, 2.0), std::max(r.height() + 8, 2.0)));
        painter.setPen(QPen(color, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(1.25, 1.25, -1.25, -1.25));
        break;
    }
    case Callout::Kind::arrow:
        painter.fillPath(arrowPath(A, B), color);
        break;
    case Callout::Kind::spotlight: {
        QPainterPath dim;
        dim.addRect(image);
        dim.addRoundedRect(r, 8, 8);
        dim.setFillRule(Qt::OddEvenFill);
        painter.fillPath(dim, QColor(0, 0, 0, 140));
        break;
    }
    case Callout::Kind::number: {
        QFont font = this->font();
        font.setPixelSize(13);
        font.setBold(true);
        const double width = std::max(26.0, QFontMetricsF(font).horizontalAdvance(callout_.text) + 12);
        const QRectF badge(A.x() - width / 2, A.y() - 13, width, 26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(badge, 13, 13);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, callout_.text);
        break;
    }
    case Callout::Kind::note: {
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QSizeF text(metrics.horizontalAdvance(callout_.text), metrics.height());
        const QRectF capsule(A.x() - text.width() / 2 - 10, A.y() - text.height() / 2 - 5, text.width() + 20,
                             text.height() + 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(calloutNoteTextIsBlack(callout_.color) ? Qt::black : Qt::white);
        painter.setFont(font);
        painter.drawText(capsule, Qt::AlignCenter, callout_.text);
        break;
    }
    }
    painter.restore();
}

void CalloutCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    drag_ = classifyCalloutDrag(callout_, imageRect(), event->position());
    dragTo(event->position());
}

void CalloutCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) dragTo(event->position());
}

void CalloutCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    dragTo(event->position());
    drag_.reset();
}

void CalloutCanvas::dragTo(QPointF point) {
    const Callout next = applyCalloutDrag(callout_, *drag_, calloutFraction(point, imageRect()));
    if (next == callout_) return;
    callout_ = next;
    update();
    Q_EMIT calloutChanged(callout_);
}

} // namespace nembor
