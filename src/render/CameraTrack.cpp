#include "render/CameraTrack.h"

#include "model/Easing.h"

#include <algorithm>
#include <cmath>

namespace nembor {

const ZoomSegment* CameraTrack::activeSegment(double t) const {
    const auto after = std::partition_point(segments.begin(), segments.end(),
                                            [t](const ZoomSegment& s) { return s.zoomInStart < t; });
    if (after == segments.begin()) return nullptr;
    const ZoomSegment& segment = *std::prev(after);
    return t < segment.zoomOutEnd ? &segment : nullptr;
}

CameraState CameraTrack::state(double t) const {
    const double s = std::clamp(strength, 0.0, 1.0);
    const double spring = effect == ZoomEffect::spring ? 0.2 * s + 0.04 : 0.0;
    const ZoomSegment* segment = activeSegment(t);
    const double a = segment ? segment->amount(t, spring) : 0.0;
    const double m = std::clamp(a, 0.0, 1.0);

    CameraState state;
    if (framing) {
        const QPointF follow = framing->follow.position(t);
        state.zoom = framing->baseScale;
        state.centerX = follow.x();
        state.centerY = follow.y();
        if (!framing->followsZoom || !segment) return state;
        const FocusPoint focus = segment->focusAt(t, spring);
        state.zoom = framing->baseScale * std::pow(segment->scale, a);
        state.centerX = follow.x() + m * (focus.x - follow.x());
        state.centerY = follow.y() + m * (focus.y - follow.y());
    } else {
        if (!segment) return state;
        const FocusPoint focus = segment->focusAt(t, spring);
        state.zoom = std::pow(segment->scale, a);
        state.centerX = focus.x;
        state.centerY = focus.y;
    }

    switch (effect) {
    case ZoomEffect::none:
    case ZoomEffect::spring:
        break;
    case ZoomEffect::tilt: {
        const double ux = state.centerX - 0.5, uy = state.centerY - 0.5;
        const double d = std::hypot(ux, uy);
        const double dirX = d > 0.02 ? ux / d : 0.8;
        const double dirY = d > 0.02 ? uy / d : 0.6;
        const double w = segment->motionWeight(t);
        const double angle = std::min(1.2 * d + 0.45, 1.0) * 25 * s * (0.45 * m + 0.55 * w);
        state.tiltX = dirX * angle;
        state.tiltY = dirY * angle;
        break;
    }
    case ZoomEffect::swing:
        state.swing = -(4.5 * s + 1.5) * segment->swingWeight(t);
        break;
    case ZoomEffect::drift: {
        const double q = std::clamp((t - segment->zoomInStart) /
                                        std::max(segment->zoomOutEnd - segment->zoomInStart, 0.001),
                                    0.0, 1.0);
        state.zoom *= 1 + (0.09 * s + 0.03) * m * smootherstep(q);
        break;
    }
    case ZoomEffect::spotlight:
        state.spotlight = (0.5 * s + 0.2) * m;
        break;
    }
    return state;
}

ScreenLayout CameraTrack::screenLayout(double canvasWidth, double canvasHeight, double contentWidth,
                                       double contentHeight, double padding) {
    const auto atLeastOne = [](double v) { return v > 1 ? v : 1.0; };
    const double inset = std::min(canvasWidth, canvasHeight) * (padding > 0 ? padding : 0.0);
    const double availableWidth = atLeastOne(canvasWidth - 2 * inset);
    const double availableHeight = atLeastOne(canvasHeight - 2 * inset);
    const double w = atLeastOne(contentWidth), h = atLeastOne(contentHeight);
    const double k = std::min(availableWidth / w, availableHeight / h);
    return {QSizeF(canvasWidth, canvasHeight), QSizeF(w, h),
            QRectF((canvasWidth - w * k) / 2, (canvasHeight - h * k) / 2, w * k, h * k)};
}

QPointF CameraTrack::viewportCenter(const ScreenLayout& layout, double focusX, double focusY, double zoom) {
    const double W = layout.canvas.width(), H = layout.canvas.height();
    const double hw = zoom > 1 ? W / (2 * zoom) : W / 2;
    const double hh = zoom > 1 ? H / (2 * zoom) : H / 2;
    const QRectF& screen = layout.screen;
    double x = screen.x() + focusX * screen.width();
    double y = screen.y() + screen.height() - focusY * screen.height();
    x = std::min(std::max(x, hw), W - hw);
    y = std::min(std::max(y, hh), H - hh);
    return {x, y};
}

} // namespace nembor
