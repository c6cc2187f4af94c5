#include "platform/image/RoundedRectMask.h"

#include "platform/image/PictureBuffer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nembor::image {

namespace {

double cornerRadius(const QRectF& rect, double radius) {
    return std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2) : 0.0;
}

} // namespace

QImage roundedRectMask(QSize canvas, const QRectF& rect, double radius) {
    QImage mask = transparentPicture(canvas);
    if (mask.isNull() || !(rect.width() > 0) || !(rect.height() > 0)) return mask;
    const double r = cornerRadius(rect, radius);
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

void cutToRoundedRect(QImage& picture, const QRectF& rect, double radius) {
    if (picture.isNull()) return;
    const int W = picture.width(), H = picture.height();
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        picture.fill(Qt::transparent);
        return;
    }
    // Whole pixels inside the rectangle between its corners' rows: the mask is opaque there.
    const double r = cornerRadius(rect, radius);
    const auto clamped = [](double v, int low, int high) {
        return std::isfinite(v) ? int(std::clamp(v, double(low), double(high))) : low;
    };
    const int top = clamped(std::ceil(rect.top() + r), 0, H);
    const int bottom = clamped(std::floor(rect.bottom() - r), top, H);
    const int left = clamped(std::ceil(rect.left()), 0, W);
    const int right = clamped(std::floor(rect.right()), left, W);
    std::vector<QRect> bands;
    if (top < bottom && left < right)
        bands = {QRect(0, 0, W, top), QRect(0, bottom, W, H - bottom), QRect(0, top, left, bottom - top),
                 QRect(right, top, W - right, bottom - top)};
    else
        bands = {picture.rect()};
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    for (const QRect& band : bands)
        if (!band.isEmpty())
            painter.drawImage(band.topLeft(),
                              roundedRectMask(band.size(), rect.translated(-band.topLeft()), radius));
}

} // namespace nembor::image
