#pragma once

// The small curves and geometry helpers that the capture animation styles, cut transitions and
// entrances are written with. Pure, header-only.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace nembor::curves {

inline double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
// Ease-out cubic.
inline double easeOut(double p) {
    return 1 - std::pow(1 - p, 3);
}
// Smoothstep.
inline double smooth(double p) {
    return p * p * (3 - 2 * p);
}
// Smootherstep (not clamped).
inline double smoother(double p) {
    return p * p * p * (p * (6 * p - 15) + 10);
}
// Ease-out that overshoots slightly before settling on 1.
inline double overshoot(double p) {
    return 1 + 1.6 * std::pow(p - 1, 3) + 0.6 * (p - 1) * (p - 1);
}
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
inline QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}
inline QSizeF lerp(QSizeF a, QSizeF b, double t) {
    return a + (b - a) * t;
}
// The quadratic Bézier point.
inline QPointF bezier(QPointF p0, QPointF p1, QPointF p2, double t) {
    return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2;
}
inline QRectF centered(QPointF center, QSizeF size) {
    return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
}
inline QRectF grown(const QRectF& r, double by) {
    return r.adjusted(-by, -by, by, by);
}
// The rectangle scaled about its centre.
inline QRectF scaledAbout(const QRectF& r, double factor) {
    return centered(r.center(), r.size() * factor);
}

} // namespace nembor::curves
