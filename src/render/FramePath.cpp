#include "render/FramePath.h"

#include "render/CursorTrack.h"
#include "model/Easing.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// As for the cursor track: a day of recording at most sizes the path; later times hold its end.
constexpr double longestDuration = 24 * 60 * 60;

constexpr double deadZone = 0.28; // of the visible size, around the target
// A critically damped spring of angular frequency 2.6 per second: its stiffness and damping.
constexpr double stiffness = 6.76;
constexpr double damping = 5.2;
constexpr double handOver = 0.6; // seconds from the keyframes to the followed framing

// Keeps a centre where the visible part stays inside the frame.
double clampedCentre(double value, double half) {
    return half >= 0.5 ? 0.5 : std::clamp(value, half, 1 - half);
}

} // namespace

FramePath FramePath::build(bool follows, const KeyframeTrack<FocusPoint>& keyframes,
                           std::span<const double> cursorXs, std::span<const double> cursorYs,
                           double duration, double visibleWidth, double visibleHeight) {
    const double hw = visibleWidth / 2, hh = visibleHeight / 2;
    const auto clamped = [&](FocusPoint p) {
        return FocusPoint{clampedCentre(p.x, hw), clampedCentre(p.y, hh)};
    };

    KeyframeTrack<FocusPoint> held = keyframes;
    for (auto& k : held.keyframes)
        k.value = clamped(k.value);
    const bool hasKeyframes = !held.keyframes.empty();
    const double spanStart = hasKeyframes ? held.keyframes.front().time : 0;
    const double spanEnd = hasKeyframes ? held.keyframes.back().time : 0;

    const double d = std::isfinite(duration) ? std::clamp(duration, 0.0, longestDuration) : 0.0;
    const auto n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(d * samplesPerSecond)) + 1, 1);

    FramePath path;
    path.xs.assign(n, 0.5);
    path.ys.assign(n, 0.5);
    path.visible = QSizeF(visibleWidth, visibleHeight);

    FocusPoint position{0.5, 0.5};
    if (follows) {
        if (const auto start = CursorTrack::position(cursorXs, cursorYs, 0))
            position = clamped({start->x(), start->y()});
    }
    FocusPoint aim = position;
    double vx = 0, vy = 0;
    const double dx = deadZone * visibleWidth, dy = deadZone * visibleHeight;

    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / samplesPerSecond;
        if (follows) {
            if (const auto cursor = CursorTrack::position(cursorXs, cursorYs, t)) {
                if (cursor->x() - aim.x > dx)
                    aim.x = cursor->x() - dx;
                else if (aim.x - cursor->x() > dx)
                    aim.x = cursor->x() + dx;
                if (cursor->y() - aim.y > dy)
                    aim.y = cursor->y() - dy;
                else if (aim.y - cursor->y() > dy)
                    aim.y = cursor->y() + dy;
                aim = clamped(aim);
            }
        }

        vx += ((aim.x - position.x) * stiffness - vx * damping) / samplesPerSecond;
        position.x += vx / samplesPerSecond;
        vy += ((aim.y - position.y) * stiffness - vy * damping) / samplesPerSecond;
        position.y += vy / samplesPerSecond;

        FocusPoint sample = position;
        if (const auto k = held.value(t)) {
            if (t >= spanStart && t <= spanEnd) {
                sample = *k;
            } else {
                const double distance = t < spanStart ? spanStart - t : t - spanEnd;
                const double weight = 1 - smootherstep(distance / handOver);
                sample = {position.x + (k->x - position.x) * weight,
                          position.y + (k->y - position.y) * weight};
            }
        }
        sample = clamped(sample);
        path.xs[i] = sample.x;
        path.ys[i] = sample.y;
    }
    return path;
}

QPointF FramePath::position(double t) const {
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return {0.5, 0.5};
    const double last = static_cast<double>(n - 1) / samplesPerSecond;
    // A time that is not a number reads as 0.
    const double u = (t > 0 ? std::min(t, last) : 0.0) * samplesPerSecond;
    const std::size_t i = std::min(static_cast<std::size_t>(u), n - 1);
    const std::size_t next = std::min(i + 1, n - 1);
    const double f = u - static_cast<double>(i);
    return {xs[i] + f * (xs[next] - xs[i]), ys[i] + f * (ys[next] - ys[i])};
}

} // namespace nembor
