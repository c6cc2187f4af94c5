#pragma once

// Easing curves shared by the camera, the overlays and the keyframes. Plain functions of their arguments: any
// thread may call them.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

// x³(x(6x − 15) + 10) of x clamped to 0–1: starts and ends with zero slope and zero curvature.
inline double smootherstep(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * t * (t * (6 * t - 15) + 10);
}

// The cubic Bézier timing curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2):
// the height of the curve where its horizontal coordinate is x (clamped to 0–1).
inline double bezierEase(double x, double x1, double y1, double x2, double y2) {
    x = std::clamp(x, 0.0, 1.0);
    if (x == 0.0 || x == 1.0) return x;

    const auto curveX = [&](double u) {
        const double v = 1 - u;
        return 3 * u * v * v * x1 + 3 * u * u * v * x2 + u * u * u;
    };
    const auto curveY = [&](double u) {
        const double v = 1 - u;
        return 3 * u * v * v * y1 + 3 * u * u * v * y2 + u * u * u;
    };
    const auto slopeX = [&](double u) {
        const double v = 1 - u;
        return 3 * v * v * x1 + 6 * u * v * (x2 - x1) + 3 * u * u * (1 - x2);
    };

    // Newton's method converges in a few steps on the curves in use.
    double u = x;
    for (int step = 0; step < 8; ++step) {
        const double error = curveX(u) - x;
        if (std::abs(error) < 1e-9) return curveY(u);
        const double slope = slopeX(u);
        if (std::abs(slope) < 1e-6) break;
        u = std::clamp(u - error / slope, 0.0, 1.0);
    }

    // Bisection where Newton's method stalls on a flat stretch or has not settled.
    u = x;
    double low = 0, high = 1;
    for (int halving = 0; halving < 50; ++halving) {
        const double value = curveX(u);
        if (std::abs(value - x) < 1e-9) break;
        if (value < x)
            low = u;
        else
            high = u;
        u = (low + high) / 2;
    }
    return curveY(u);
}

// A damped spring from 0 to 1 over progress t (clamped to 0–1) that overshoots by about b and
// lands exactly on 1 at t = 1. An overshoot up to 0.001 gives smootherstep; above 0.6 it is 0.6.
inline double springEase(double t, double b) {
    t = std::clamp(t, 0.0, 1.0);
    if (b <= 0.001) return smootherstep(t);

    // The damping ratio whose step response overshoots by b, with the decay rate fixed at 4.
    const double logOvershoot = std::log(std::min(b, 0.6));
    const double zeta =
        -logOvershoot / std::sqrt(logOvershoot * logOvershoot + std::numbers::pi * std::numbers::pi);
    const double omega = 4 / zeta;
    const double omegaDamped = omega * std::sqrt(1 - zeta * zeta);
    const double k = 4 / omegaDamped;
    const auto response = [&](double s) {
        return 1 - std::exp(-4 * s) * (std::cos(omegaDamped * s) + k * std::sin(omegaDamped * s));
    };
    // The spring has not quite settled at 1; the remainder is blended in smoothly.
    return response(t) + smootherstep(t) * (1 - response(1));
}

} // namespace nembor
