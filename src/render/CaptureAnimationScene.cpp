#include "render/CaptureAnimationScene.h"

#include "render/AnimationCurves.h"

#include <cmath>
#include <numbers>

namespace nembor {

using namespace curves;

const std::array<ShatterShard, 48> shatterShards{{
    {0.1133, -111.73, -2.83, -76.96}, {0.1876, -42.98, -109.56, 1.34},   {0.0131, -21.23, -107.43, -73.67},
    {0.1486, 104.59, -97.72, -49.82}, {0.2196, 143.27, -16.12, -18.60},  {0.3417, -145.09, 34.52, -37.87},
    {0.0505, -122.31, -64.47, 56.90}, {0.0633, 26.11, -5.00, -22.97},    {0.1917, -139.91, -109.27, -52.93},
    {0.2381, -23.17, -63.45, 15.40},  {0.1586, -64.07, 22.99, 35.82},    {0.0854, 23.82, -25.46, 67.52},
    {0.2553, -67.86, 56.43, -68.75},  {0.1463, 82.29, -92.64, -1.99},    {0.0137, 53.83, 17.62, 13.14},
    {0.3064, -59.60, 5.15, 16.99},    {0.2030, -14.01, 31.19, 80.04},    {0.1659, 52.53, -109.08, 36.27},
    {0.2265, 157.79, 27.95, -38.77},  {0.1350, 53.97, -115.94, -6.89},   {0.0588, -122.53, -109.39, 48.28},
    {0.0453, -80.76, -49.63, 66.86},  {0.0282, -16.26, -21.10, 69.01},   {0.2867, 116.48, -69.88, -15.25},
    {0.1256, 122.94, 52.39, -62.83},  {0.0617, -85.77, -78.00, -2.71},   {0.2062, -75.92, -119.26, -14.59},
    {0.1292, 21.23, 51.56, 34.29},    {0.1804, 37.63, 1.72, -80.28},     {0.3148, 89.59, 37.41, 53.62},
    {0.1373, -32.33, -101.36, 24.17}, {0.0218, -138.45, -82.42, -60.79}, {0.1190, -143.18, -119.96, -62.77},
    {0.0355, -43.64, -115.41, 67.38}, {0.2149, -112.46, -74.59, -27.47}, {0.1275, -120.69, 32.81, 88.76},
    {0.1631, -5.17, -104.54, -71.61}, {0.1199, -75.28, 29.19, -60.94},   {0.0081, 144.32, -24.91, -63.61},
    {0.1901, -151.35, -24.94, 86.13}, {0.3022, 62.78, -73.00, -23.99},   {0.0585, 87.02, -24.13, 50.23},
    {0.1154, -88.63, 26.07, 87.29},   {0.2984, 97.95, 27.30, 43.18},     {0.0794, 5.64, -56.00, -84.78},
    {0.0098, -70.59, -73.35, 34.65},  {0.3348, -16.89, 48.66, 87.85},    {0.3343, -43.32, -80.32, -49.17},
}};

double hologramHash(std::uint64_t step, std::uint64_t index) {
    std::uint64_t z = (step + 1) * 0x9E3779B97F4A7C15ULL + index;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return double((z >> 11) ^ (z >> 42)) * 0x1.0p-53;
}

std::array<double, 18> hologramGlitchOffsets(std::uint64_t step, double amplitude, double unit) {
    std::array<double, 18> offsets{};
    if (amplitude < 1) return offsets;
    for (std::size_t j = 0; j < offsets.size(); ++j)
        offsets[j] = unit * std::max(std::trunc((2 * hologramHash(step, j) - 1) * amplitude), 0.0);
    return offsets;
}

namespace {

constexpr double pi = std::numbers::pi;

struct Styles {
    const CaptureAnimationScene& scene;
    double u;
    QPointF sourceCenter;
    QPointF cardCenter;
    QSizeF sourceSize;
    QSizeF cardSize;

    explicit Styles(const CaptureAnimationScene& s)
        : scene(s), u(s.unit), sourceCenter(s.source.center()), cardCenter(s.card.center()),
          sourceSize(s.source.size()), cardSize(s.card.size()) {}

    QRectF box(double t) const {
        return centered(lerp(sourceCenter, cardCenter, t), lerp(sourceSize, cardSize, t));
    }

    AnimationLayer::Picture picture(const QRectF& r) const {
        AnimationLayer::Picture p;
        p.box = r;
        p.unit = u;
        return p;
    }
    // Radius 0, card 0, inset 0, opacity 1, shadow 0.
    AnimationLayer::Picture flat(const QRectF& r) const { return picture(r); }
    // A picture landing with card c: radius 6u, card c, inset 4u × c.
    AnimationLayer::Picture landing(const QRectF& r, double c, double shadow) const {
        AnimationLayer::Picture p = picture(r);
        p.radius = 6 * u;
        p.card = c;
        p.inset = 4 * u * c;
        p.shadow = shadow;
        return p;
    }

    AnimationLayer::Picture shrinkPicture(double x) const {
        const double e = easeOut(x);
        return landing(box(e), std::max((x - 0.55) / 0.45, 0.0), e);
    }

    std::vector<AnimationLayer> shrink(double x) const { return {shrinkPicture(x)}; }

    std::vector<AnimationLayer> flashArc(double x) const {
        if (x < 0.18)
            return {flat(scene.source), AnimationLayer::Flash{scene.source, 230.0 / 255 * (1 - x / 0.18)}};
        const double s = smooth((x - 0.18) / 0.82);
        const QPointF c = bezier(sourceCenter, sourceCenter + QPointF(-200 * u, -50 * u), cardCenter, s);
        return {landing(centered(c, lerp(sourceSize, cardSize, s)), std::max((s - 0.6) / 0.4, 0.0),
                        0.4 + 0.6 * s)};
    }

    std::vector<AnimationLayer> lift(double x) const {
        const double g = scene.isFullScreen ? -0.03 : 0.04;
        const double a = scene.isFullScreen ? 0.97 : 1.04;
        if (x < 0.22) {
            const double e = easeOut(x / 0.22);
            AnimationLayer::Picture p = picture(scaledAbout(scene.source, 1 + e * g));
            p.radius = 6 * u;
            p.shadow = e;
            return {p};
        }
        const double p = (x - 0.22) / 0.78;
        const QSizeF size = lerp(sourceSize * a, cardSize, easeOut(p));
        const QPointF c = lerp(sourceCenter, cardCenter, overshoot(p));
        return {landing(centered(c, size), std::min(1.6 * p, 1.0), 1)};
    }

    std::vector<AnimationLayer> trail(double x) const {
        std::vector<AnimationLayer> out;
        for (double d : {0.24, 0.16, 0.08}) {
            AnimationLayer::Picture ghost = picture(box(easeOut(std::max(x - d, 0.0))));
            ghost.radius = 6 * u;
            ghost.opacity = 0.18 * (1 - 3 * d);
            out.push_back(ghost);
        }
        out.push_back(shrinkPicture(x));
        return out;
    }

    std::vector<AnimationLayer> card(double x) const {
        const double m = scene.isFullScreen ? -14 * u : 8 * u;
        if (x < 0.3) {
            const double a = easeOut(x / 0.3);
            AnimationLayer::Picture p = picture(grown(scene.source, a * m));
            p.radius = u * (6 * a + 4);
            p.card = a;
            p.inset = 4 * u * a;
            p.shadow = a;
            return {p};
        }
        const double s = smooth((x - 0.3) / 0.7);
        AnimationLayer::Picture p = picture(centered(lerp(sourceCenter, cardCenter, s),
                                                     lerp(sourceSize + QSizeF(2 * m, 2 * m), cardSize, s)));
        p.radius = u * (10 - 4 * s);
        p.card = 1;
        p.inset = 4 * u;
        p.shadow = 1;
        return {p};
    }

    std::vector<AnimationLayer> genie(double x) const {
        std::vector<AnimationLayer> out;
        out.reserve(81);
        const QRectF& src = scene.source;
        const QRectF& dst = scene.card;
        for (int i = 0; i < 80; ++i) {
            const double d = i / 80.0;
            const double delay = 0.275 * (1 - d);
            const double s = smooth(clamp01((x - delay) / (1 - delay)));
            const double left = lerp(src.left(), dst.left(), s);
            const double right = lerp(src.right(), dst.right(), s);
            const double height = lerp(src.height() / 80, dst.height() / 80, s) + std::max(0.9 * u, 1.0);
            const double centerY =
                lerp(src.top() + d * src.height(), dst.top() + d * dst.height(), s) + height / 2;
            out.push_back(AnimationLayer::Tile{QPointF((left + right) / 2, centerY),
                                               QSizeF(right - left, height), 0, QRectF(0, d, 1, 0.0125), 1});
        }
        if (x > 0.85) {
            const double c = (x - 0.85) / 0.15;
            out.push_back(landing(dst, c, c));
        }
        return out;
    }

    static double polaroidAngle(double p, double a) {
        if (p < 0.85) return 728 * a;
        const double q = (p - 0.85) / 0.15;
        return 8 * (1 - q) * std::cos(2.5 * pi * q);
    }

    std::vector<AnimationLayer> polaroid(double x) const {
        AnimationLayer::Photo photo;
        photo.radius = 8 * u;
        photo.opacity = 1;
        photo.unit = u;
        const double ws = sourceSize.width(), hs = sourceSize.height();
        QSizeF size;
        if (x < 0.15) {
            const double q = x / 0.15;
            photo.center = sourceCenter;
            size = QSizeF(ws + 28 * u * q, hs + 40 * u * q);
            photo.angle = 0;
            photo.card = q;
            photo.border = u * (14 * q + 0.1);
            photo.shadow = q;
        } else {
            const double p = (x - 0.15) / 0.85;
            const double a = easeOut(p), s = smooth(p);
            photo.center = bezier(sourceCenter, sourceCenter + QPointF(-120 * u, -180 * u), cardCenter, s);
            size = QSizeF(lerp(ws + 28 * u, cardSize.width() + 14 * u, a),
                          lerp(hs + 40 * u, cardSize.height() + 20 * u, a));
            photo.angle = polaroidAngle(p, a);
            photo.card = 1;
            photo.border = u * (14 - 8 * a);
            photo.shadow = 1;
        }
        photo.size = QSizeF(std::max(size.width(), 4 * u), std::max(size.height(), 4 * u));
        return {photo};
    }

    std::vector<AnimationLayer> shatter(double x) const {
        std::vector<AnimationLayer> out;
        out.reserve(49);
        const QRectF& src = scene.source;
        const QRectF& dst = scene.card;
        const double j = std::max(u, 1.0);
        for (int i = 0; i < 48; ++i) {
            const ShatterShard& shard = shatterShards[std::size_t(i)];
            const int c = i % 8, r = i / 8;
            const double s = smooth(clamp01((x - shard.delay) / (1 - shard.delay)));
            const QPointF start(src.left() + (c + 0.5) * src.width() / 8,
                                src.top() + (r + 0.5) * src.height() / 6);
            const QPointF end(dst.left() + (c + 0.5) * dst.width() / 8,
                              dst.top() + (r + 0.5) * dst.height() / 6);
            const QPointF control = (start + end) / 2 + QPointF(shard.dx * u, shard.dy * u);
            out.push_back(AnimationLayer::Tile{bezier(start, control, end, s),
                                               QSizeF(lerp(src.width() / 8, dst.width() / 8, s) + j,
                                                      lerp(src.height() / 6, dst.height() / 6, s) + j),
                                               shard.spin * std::sin(pi * s),
                                               QRectF(c / 8.0, r / 6.0, 1 / 8.0, 1 / 6.0), 1});
        }
        if (x > 0.9) {
            const double c = (x - 0.9) / 0.1;
            out.push_back(landing(dst, c, c));
        }
        return out;
    }

    std::vector<AnimationLayer> flip(double x) const {
        const double s = smooth(x), w = std::cos(2 * pi * s);
        const QPointF c = lerp(sourceCenter, cardCenter, s);
        const double height = lerp(sourceSize.height(), cardSize.height(), s);
        const double width = std::abs(w) * lerp(sourceSize.width(), cardSize.width(), s);
        if (w < 0)
            return {AnimationLayer::Back{centered(c, QSizeF(std::max(width, 2 * u), height)), 8 * u, u, 1}};
        return {landing(centered(c, QSizeF(std::max(width, 4 * u), height)), std::min(1.5 * x, 1.0), 1)};
    }

    std::vector<AnimationLayer> shutter(double x) const {
        const QRectF& src = scene.source;
        if (x < 0.25) {
            const double q = 4 * x;
            std::vector<AnimationLayer> out{
                flat(src), AnimationLayer::Iris{src, sourceCenter,
                                                4 * u + (1 - std::sin(pi * q)) *
                                                            std::hypot(src.width(), src.height()) / 2}};
            if (q > 0.5) out.push_back(AnimationLayer::Flash{src, 1 - 2 * (q - 0.5)});
            return out;
        }
        const double b = (x - 0.25) / 0.75;
        std::vector<AnimationLayer> out;
        for (int i = 0; i < 6; ++i) {
            const double s = smooth(clamp01((b - 0.03 * i) / 0.7));
            AnimationLayer::Picture p = picture(box(s));
            p.radius = 6 * u;
            if (i == 0) {
                p.shadow = 1;
                if (s > 0.8) {
                    p.card = 1;
                    p.inset = 4 * u;
                }
            } else {
                p.opacity = 0.12;
            }
            out.push_back(p);
        }
        if (b > 0.7) {
            const double k = 1 - (b - 0.7) / 0.3;
            out.push_back(AnimationLayer::Ring{cardCenter, u * (20 + 90 * (1 - k * k * k)), 200.0 / 255 * k,
                                               4 * u, 1.5 * u});
        }
        return out;
    }

    std::vector<AnimationLayer> hologram(double x) const {
        const auto n = std::uint64_t(std::floor(40 * x));
        const double lines = sourceSize.height() / (3 * u);
        const double ws = sourceSize.width();
        if (x < 0.3) {
            const double q = x / 0.3;
            const double a = std::trunc(14 * std::sin(pi * q));
            AnimationLayer::Picture p = flat(scene.source);
            p.opacity = 1 - q;
            const auto offsets = hologramGlitchOffsets(n, a, u);
            return {p, AnimationLayer::Hologram{scene.source, q, {offsets.begin(), offsets.end()}, lines}};
        }
        if (x < 0.7) {
            const double s = smooth((x - 0.3) / 0.4);
            const QPointF c = lerp(sourceCenter, cardCenter, s);
            const double width = lerp(ws, cardSize.width(), s);
            const double height = lerp(sourceSize.height(), cardSize.height(), s);
            std::vector<double> offsets(18);
            for (std::size_t j = 0; j < 18; ++j)
                offsets[j] = u * width / std::max(ws, 0.001) *
                             std::max(std::trunc((2 * hologramHash(n, j) - 1) * 6), 0.0);
            return {AnimationLayer::Beam{sourceCenter, c, 60, 220, 255, 140.0 / 255, 3 * u, 5 * u},
                    AnimationLayer::Hologram{centered(c, QSizeF(width, height)),
                                             0.55 + 0.45 * hologramHash(n, 18), std::move(offsets), lines}};
        }
        const double p = (x - 0.7) / 0.3;
        const QRectF& dst = scene.card;
        const double y = dst.top() + p * dst.height();
        AnimationLayer::Picture landed = landing(dst, 1, 1);
        landed.visibleAbove = y;
        landed.darkens = false;
        return {landed, AnimationLayer::Hologram{dst, 1, std::vector<double>(18, 0.0), lines},
                AnimationLayer::Beam{QPointF(dst.left() - 6 * u, y), QPointF(dst.right() + 6 * u, y), 120,
                                     240, 255, 1, 2 * u, 4 * u}};
    }
};

} // namespace

std::vector<AnimationLayer> layers(CaptureAnimationStyle style, const CaptureAnimationScene& scene,
                                   double progress) {
    const double x = clamp01(std::isnan(progress) ? 0.0 : progress);
    const Styles s(scene);
    using S = CaptureAnimationStyle;
    switch (style) {
    case S::standard:
        return {};
    case S::shrink:
        return s.shrink(x);
    case S::flashArc:
        return s.flashArc(x);
    case S::lift:
        return s.lift(x);
    case S::trail:
        return s.trail(x);
    case S::card:
        return s.card(x);
    case S::genie:
        return s.genie(x);
    case S::polaroid:
        return s.polaroid(x);
    case S::shatter:
        return s.shatter(x);
    case S::flip:
        return s.flip(x);
    case S::shutter:
        return s.shutter(x);
    case S::hologram:
        return s.hologram(x);
    }
    return {};
}

std::vector<AnimationLayer> reducedMotionLayers(const CaptureAnimationScene& scene, double progress) {
    const Styles s(scene);
    const double o = smoother(clamp01(std::isnan(progress) ? 0.0 : progress));
    AnimationLayer::Picture p = s.landing(scene.card, 1, o);
    p.opacity = o;
    p.darkens = false;
    return {p};
}

} // namespace nembor
