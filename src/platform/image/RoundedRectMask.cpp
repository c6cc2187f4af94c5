#include "platform/image/RoundedRectMask.h"

#include "platform/image/PictureBuffer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor::image {

QImage roundedRectMask(QSize canvas, const QRectF& rect, double radius) {
    QImage mask = transparentPicture(canvas);
    if (mask.isNull() || !(rect.width() > 0) || !(rect.height() > 0)) return mask;
    const double r =
        std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2) : 0.0;
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (r > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        painter.drawPath(path);
    } else if (rect == rect.toRect()) {
        painter.fillRect(rect.toRect(), Qt::white);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRect(rect);
    }
    return mask;
}

} // namespace nembor::image
