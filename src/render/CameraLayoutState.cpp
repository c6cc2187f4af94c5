#include "render/CameraLayoutState.h"

#include "model/Easing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nembor {

namespace {

constexpr double transitionReach = 0.3; // seconds on each side of a boundary
constexpr double minimumMoment = 0.5;   // seconds

double bubbleRadiusFraction(CameraShape shape) {
    switch (shape) {
    case CameraShape::circle:
        return 0.5;
    case CameraShape::square:
        return 0.2;
    case CameraShape::wide:
        return 0.12;
    }
    return 0.5;
}

QRectF mix(const QRectF& a, const QRectF& b, double k) {
    const auto lerp = [k](double x, double y) { return x + (y - x) * k; };
    return {lerp(a.x(), b.x()), lerp(a.y(), b.y()), lerp(a.width(), b.width()), lerp(a.height(), b.height())};
}

} // namespace

CameraLayoutState CameraLayoutState::blend(const CameraLayoutState& from, const CameraLayoutState& to,
                                           double p) {
    const double k = smootherstep(std::clamp(p, 0.0, 1.0));
    const auto lerp = [k](double a, double b) { return a + (b - a) * k; };
    const QRectF fromCamera = from.visible > 0.001 ? from.camera : to.camera;
    const QRectF toCamera = to.visible > 0.001 ? to.camera : from.camera;
    return {mix(from.screen, to.screen, k), mix(fromCamera, toCamera, k),
            lerp(from.cornerRadius, to.cornerRadius), lerp(from.decoration, to.decoration),
            lerp(from.visible, to.visible)};
}

CameraLayoutState CameraLayoutState::of(std::optional<CameraMoment::Layout> layout, double width,
                                        double height, const QRectF& bubble, CameraShape shape,
                                        bool showCamera) {
    const QRectF whole(0, 0, width, height);
    const double shorter = std::min(width, height);
    const double margin = 0.045 * shorter;
    const bool tall = height > 1.2 * width;

    if (!layout)
        return {whole, bubble, bubble.height() * bubbleRadiusFraction(shape), 1, showCamera ? 1.0 : 0.0};
    switch (*layout) {
    case CameraMoment::Layout::cameraOnly:
        return {whole, whole, 0, 0, 1};
    case CameraMoment::Layout::sideBySide:
        if (tall) {
            // A band at the bottom, the screen above it.
            return {QRectF(0, 0.36 * height, width, 0.64 * height),
                    QRectF(margin, margin, width - 2 * margin, 0.36 * height - margin), 0.03 * shorter, 1, 1};
        }
        // A column on the right, the screen to its left.
        return {QRectF(0, 0, 0.7 * width, height),
                QRectF(0.7 * width, margin, 0.3 * width - margin, height - 2 * margin), 0.03 * shorter, 1, 1};
    case CameraMoment::Layout::screenOnly:
        return {whole, bubble, bubble.height() * 0.5, 1, 0};
    }
    return {whole, bubble, bubble.height() * bubbleRadiusFraction(shape), 1, showCamera ? 1.0 : 0.0};
}

std::vector<CameraMoment> normalized(std::span<const CameraMoment> moments, double duration) {
    const double d = std::max(duration, 0.0);
    std::vector<CameraMoment> sorted(moments.begin(), moments.end());
    std::ranges::stable_sort(sorted, {}, &CameraMoment::start);

    std::vector<CameraMoment> kept;
    kept.reserve(sorted.size());
    for (CameraMoment m : sorted) {
        double s = std::clamp(std::min(m.start, m.end), 0.0, d);
        const double e = std::clamp(std::max(m.end, s), 0.0, d);
        // No overlaps: a moment starting inside the previous one starts where it ends.
        if (!kept.empty() && s < kept.back().end) s = kept.back().end;
        if (e - s >= minimumMoment) {
            m.start = s;
            m.end = e;
            kept.push_back(m);
        }
    }
    return kept;
}

std::optional<CameraMoment::Layout> layoutOf(std::span<const CameraMoment> moments, double t) {
    for (const CameraMoment& m : moments)
        if (m.start <= t && t < m.end) return m.layout;
    return std::nullopt;
}

CameraLayoutState layoutAt(std::span<const CameraMoment> moments, double t, double width, double height,
                           const QRectF& bubble, CameraShape shape, bool showCamera) {
    const auto state = [&](std::optional<CameraMoment::Layout> layout) {
        return CameraLayoutState::of(layout, width, height, bubble, shape, showCamera);
    };

    // The first boundary, in list order (start, end of each moment), near enough to blend.
    std::optional<double> boundary;
    for (const CameraMoment& m : moments) {
        if (std::abs(m.start - t) < transitionReach) {
            boundary = m.start;
            break;
        }
        if (std::abs(m.end - t) < transitionReach) {
            boundary = m.end;
            break;
        }
    }
    if (!boundary) return state(layoutOf(moments, t));
    const double b = *boundary;

    const auto before = layoutOf(moments, b - 0.001);
    const auto after = layoutOf(moments, b + 0.001);
    if (before == after) return state(before);

    // Half the transition: a third of the shortest moment that starts or ends here, at most 0.3 s.
    double shortest = std::numeric_limits<double>::infinity();
    for (const CameraMoment& m : moments)
        if (std::abs(m.start - b) < 1e-6 || std::abs(m.end - b) < 1e-6)
            shortest = std::min(shortest, m.end - m.start);
    const double h = std::min(shortest / 3, transitionReach);
    if (!(h > 0)) return state(after);

    const double p = (t - (b - h)) / (2 * h);
    if (p <= 0) return state(before);
    if (p >= 1) return state(after);
    return CameraLayoutState::blend(state(before), state(after), p);
}

} // namespace nembor
