#include "render/TransitionLayers.h"

#include "render/AnimationCurves.h"

#include <cmath>
#include <numbers>

namespace nembor {

using namespace curves;

namespace {

constexpr double pi = std::numbers::pi;

double unitOf(double width, double height) {
    return std::min(height / 500, width / 800);
}

AnimationLayer::Picture flatPicture(const QRectF& r, double unit, bool darkens) {
    AnimationLayer::Picture p;
    p.box = r;
    p.unit = unit;
    p.darkens = darkens;
    return p;
}

} // namespace

CaptureAnimationScene transitionScene(double width, double height) {
    const double u = unitOf(width, height);
    const double n = width <= 1 ? 112 * height : std::clamp(112 * height / width, 56.0, 100.0);
    return {QRectF(0, 0, width, height), QRectF(24 * u, height - (n + 24) * u, 112 * u, n * u), u, true};
}

std::vector<AnimationLayer> transitionLayers(CaptureAnimationStyle style, double width, double height,
                                             double progress) {
    const double x = clamp01(std::isnan(progress) ? 0.0 : progress);
    if (style == CaptureAnimationStyle::hologram) return hologramTransitionLayers(width, height, x);
    std::vector<AnimationLayer> out = layers(style, transitionScene(width, height), x);
    const double fadeIn = smoother(clamp01(x / 0.15));
    const double fadeOut = 1 - smoother(clamp01((x - 0.8) / 0.2));
    for (AnimationLayer& layer : out) {
        if (fadeIn < 0.9999) layer = layer.withRadiusScaledBy(fadeIn);
        if (fadeOut < 0.9999) layer = layer.fadedBy(fadeOut);
    }
    return out;
}

std::vector<AnimationLayer> hologramTransitionLayers(double width, double height, double progress) {
    const double x = clamp01(std::isnan(progress) ? 0.0 : progress);
    const double u = unitOf(width, height);
    const auto n = std::uint64_t(std::floor(40 * x));
    const double lines = height / (3 * u);
    const QRectF frame(0, 0, width, height);
    if (x < 0.3) {
        const double q = x / 0.3;
        const double a = std::trunc(14 * std::sin(pi * q));
        AnimationLayer::Picture p = flatPicture(frame, u, true);
        p.opacity = 1 - q;
        const auto offsets = hologramGlitchOffsets(n, a, u);
        return {AnimationLayer::Shade{frame, 1}, p,
                AnimationLayer::Hologram{frame, q, {offsets.begin(), offsets.end()}, lines}};
    }
    const double e = smooth((x - 0.3) / 0.7);
    const double y = e * height;
    std::vector<double> offsets(18);
    for (std::size_t j = 0; j < 18; ++j)
        offsets[j] = u * std::max(std::trunc((2 * hologramHash(n, j) - 1) * 6), 0.0);
    return {AnimationLayer::Shade{QRectF(0, y, width, height - y), 1},
            AnimationLayer::Hologram{frame, (1 - e) * (0.55 + 0.45 * hologramHash(n, 18)), std::move(offsets),
                                     lines, y},
            AnimationLayer::Beam{QPointF(0, y), QPointF(width, y), 120, 240, 255,
                                 1 - smoother(clamp01((x - 0.9) / 0.1)), 2 * u, 4 * u}};
}

std::vector<AnimationLayer> entranceLayers(Entrance entrance, const QRectF& r, double width, double height,
                                           double progress) {
    const double u = unitOf(width, height);
    const double o = 8 * u;
    if (entrance == Entrance::none || !(progress < 1)) return {flatPicture(r, u, false)};
    const double g = std::max(progress, 0.0);
    const auto start = [&](double scale, double drop) {
        return scaledAbout(r, scale).translated(0, drop * height);
    };
    switch (entrance) {
    case Entrance::none:
        break;
    case Entrance::lift: {
        const QRectF r0 = start(1, 0.06);
        if (g < 0.22) {
            const double a = 1 - std::pow(1 - g / 0.22, 3);
            AnimationLayer::Picture p = flatPicture(scaledAbout(r0, 1 + 0.04 * a), u, false);
            p.opacity = a;
            p.shadow = a;
            return {p};
        }
        const double p = (g - 0.22) / 0.78;
        const double a = std::pow(1 - p, 3);
        AnimationLayer::Picture pic = flatPicture(
            centered(lerp(r0.center(), r.center(), overshoot(p)), lerp(r0.size() * 1.04, r.size(), 1 - a)), u,
            false);
        pic.shadow = a;
        return {pic};
    }
    case Entrance::card: {
        const QRectF r0 = start(0.8, 0.05);
        if (g < 0.3) {
            const double v = easeOut(g / 0.3);
            AnimationLayer::Picture p = flatPicture(grown(r0, o * v), u, false);
            p.radius = u * (6 * v + 4);
            p.card = v;
            p.inset = o * v;
            p.opacity = v;
            p.shadow = v;
            return {p};
        }
        const double t = smooth((g - 0.3) / 0.7);
        const double c = 1 - smoother(clamp01(2 * (t - 0.5)));
        const QSizeF size = lerp(r0.size(), r.size(), t) + QSizeF(2 * o * (1 - t), 2 * o * (1 - t));
        AnimationLayer::Picture p = flatPicture(centered(lerp(r0.center(), r.center(), t), size), u, false);
        p.radius = 10 * u * (1 - t);
        p.card = c;
        p.inset = o * (1 - t);
        p.shadow = c;
        return {p};
    }
    case Entrance::flip: {
        const QRectF r0 = start(0.6, 0.08);
        const double s = smooth(g), w = std::cos(2 * pi * s), f = std::min(g / 0.15, 1.0);
        const QPointF c = lerp(r0.center(), r.center(), s);
        const double h = lerp(r0.height(), r.height(), s);
        const double wd = std::abs(w) * lerp(r0.width(), r.width(), s);
        if (w < 0) return {AnimationLayer::Back{centered(c, QSizeF(std::max(wd, 2 * u), h)), o, u, f}};
        AnimationLayer::Picture p = flatPicture(centered(c, QSizeF(std::max(wd, 4 * u), h)), u, false);
        p.opacity = f;
        p.shadow = std::sin(pi * s);
        return {p};
    }
    case Entrance::polaroid: {
        const QRectF r0 = start(0.6, 0.1);
        AnimationLayer::Photo photo;
        photo.unit = u;
        if (g < 0.15) {
            const double q = g / 0.15;
            photo.center = r0.center();
            photo.size = QSizeF(r0.width() + 28 * u * q, r0.height() + 40 * u * q);
            photo.card = q;
            photo.border = u * (14 * q + 0.1);
            photo.shadow = q;
            photo.radius = o;
            photo.opacity = q;
            return {photo};
        }
        const double p = (g - 0.15) / 0.85;
        const double a = easeOut(p);
        const double fade = smoother(clamp01((p - 0.7) / 0.3));
        photo.center = bezier(r0.center(), r0.center() + QPointF(-120 * u, -180 * u), r.center(), smooth(p));
        photo.size = lerp(r0.size() + QSizeF(28 * u, 40 * u), r.size(), a);
        photo.angle =
            p < 0.85 ? 728 * a : 8 * (1 - (p - 0.85) / 0.15) * std::cos(2.5 * pi * (p - 0.85) / 0.15);
        photo.card = 1 - fade;
        photo.border = 14 * u * (1 - a);
        photo.shadow = 1 - fade;
        photo.radius = o * (1 - a);
        photo.opacity = 1;
        return {photo};
    }
    case Entrance::hologram: {
        const auto n = std::uint64_t(std::floor(40 * g));
        const double lines = r.height() / (3 * u);
        if (g < 0.3) {
            const double q = g / 0.3;
            const auto offsets = hologramGlitchOffsets(n, std::trunc(14 * std::sin(pi * q)), u);
            return {AnimationLayer::Hologram{r, q, {offsets.begin(), offsets.end()}, lines}};
        }
        const double t = (g - 0.3) / 0.7;
        const double y = r.top() + t * r.height();
        AnimationLayer::Picture p = flatPicture(r, u, false);
        p.visibleAbove = y;
        return {p, AnimationLayer::Hologram{r, 1 - t, std::vector<double>(18, 0.0), lines, y},
                AnimationLayer::Beam{QPointF(r.left() - 6 * u, y), QPointF(r.right() + 6 * u, y), 120, 240,
                                     255, 1 - smoother(clamp01((t - 0.85) / 0.15)), 2 * u, 4 * u}};
    }
    }
    return {flatPicture(r, u, false)};
}

} // namespace nembor
