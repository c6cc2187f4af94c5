#pragma once

// Rectangles and points between the two spaces of the renderers: the picture space that their
// geometry is computed in (origin at the bottom-left corner, y upward, pixels) and the space of
// QImage and QPainter (origin at the top-left corner, y downward). Geometry stays in the
// bottom-left space and is converted once, where it is drawn. The flip is its own inverse, so the
// same functions convert either way.

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cmath>

namespace nembor::image {

// The rectangle mirrored about the horizontal middle of a canvas `canvasHeight` pixels high.
inline QRectF flipRect(const QRectF& rect, double canvasHeight) {
    return QRectF(rect.x(), canvasHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

// The point mirrored about the horizontal middle of a canvas `canvasHeight` pixels high.
inline QPointF flipPoint(const QPointF& point, double canvasHeight) {
    return QPointF(point.x(), canvasHeight - point.y());
}

// The painter transform that lets bottom-left geometry be drawn straight into a top-left canvas.
inline QTransform flipTransform(double canvasHeight) {
    return QTransform(1, 0, 0, -1, 0, canvasHeight);
}

// A whole pixel coordinate, held within ±2^29 so that a width or height made from two of them
// still fits an int however far out the geometry reaches; not a number counts as 0.
inline int pixelCoordinate(double value) {
    constexpr double reach = double(1 << 29);
    if (!(value == value)) return 0;
    return static_cast<int>(value < -reach ? -reach : value > reach ? reach : value);
}

// The smallest whole-pixel rectangle that holds `rect` (edges rounded outward), its edges held
// within ±2^29 pixels.
inline QRect outwardRect(const QRectF& rect) {
    const QRectF r = rect.normalized();
    const int left = pixelCoordinate(std::floor(r.left()));
    const int top = pixelCoordinate(std::floor(r.top()));
    const int right = pixelCoordinate(std::ceil(r.right()));
    const int bottom = pixelCoordinate(std::ceil(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace nembor::image
