#include "editor-ui/PictureCanvas.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>

namespace nembor {

QRectF fittedImageRect(QSizeF canvas, std::optional<QSizeF> picture) {
    const double W = canvas.width();
    const double H = canvas.height();
    if (!picture || picture->width() < 1 || picture->height() < 1) return {0, 0, W, H};
    const double w = picture->width();
    const double h = picture->height();
    const double s = std::min(H / h, W / w);
    return {(W - s * w) / 2, (H - s * h) / 2, s * w, s * h};
}

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    busyTimer_ = startTimer(80);
}

void PictureCanvas::setFrame(const QImage& frame) {
    frame_ = frame;
    reduced_ = QImage();
    if (!frame_.isNull() && busyTimer_) {
        killTimer(busyTimer_);
        busyTimer_ = 0;
    }
    update();
}

QRectF PictureCanvas::imageRect() const {
    std::optional<QSizeF> picture;
    if (!frame_.isNull()) picture = QSizeF(frame_.size());
    return fittedImageRect(QSizeF(size()), picture);
}

void PictureCanvas::paintPicture(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(surface, QColor(0, 0, 0, 217));
    painter.setClipPath(surface);
    if (!frame_.isNull()) {
        const QRectF target = imageRect();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shownPicture(target.size(), painter.device()->devicePixelRatioF()));
        return;
    }
    // A ring of twelve ticks, the brightest one turning.
    painter.save();
    painter.translate(QRectF(rect()).center());
    for (int i = 0; i < 12; ++i) {
        const int age = (i - busyPhase_ + 12) % 12;
        painter.setPen(QPen(QColor(255, 255, 255, 230 - age * 16), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -9), QPointF(0, -15));
        painter.rotate(30);
    }
    painter.restore();
}

const QImage& PictureCanvas::shownPicture(QSizeF size, double pixelRatio) {
    // The picture's own pixels when it is drawn at its size or larger; a smaller copy, made by
    // averaging every pixel it covers so that thin lines and small text stay, when it shrinks.
    const QSize pixels = (size * pixelRatio).toSize();
    if (pixels.width() >= frame_.width() || pixels.height() >= frame_.height() || pixels.isEmpty())
        return frame_;
    if (reduced_.size() != pixels) {
        reduced_ = frame_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reduced_.setDevicePixelRatio(pixelRatio);
    }
    return reduced_;
}

void PictureCanvas::timerEvent(QTimerEvent* event) {
    if (event->timerId() != busyTimer_) return QWidget::timerEvent(event);
    busyPhase_ = (busyPhase_ + 1) % 12;
    if (frame_.isNull()) update();
}

void PictureCanvas::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

} // namespace nembor
