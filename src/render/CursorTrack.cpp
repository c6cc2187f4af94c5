#include "render/CursorTrack.h"

#include "model/Easing.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// A day of recording: past it a track would hold tens of millions of positions, so a duration
// read from a damaged file cannot make the track allocate without bound. Later times hold the
// last position.
constexpr double longestDuration = 24 * 60 * 60;

// The fade of an idle cursor: it starts fading this long after the last activity, is gone
// fadeOutLength later, and fades back in over fadeInLength before the next activity.
constexpr double idleDelay = 1.5;
constexpr double fadeOutLength = 0.5;
constexpr double fadeInLength = 0.15;

constexpr double pressLead = 0.06;
constexpr double releaseLength = 0.22;

constexpr double restingGap = 0.1;
constexpr double movementThreshold = 0.0008;

} // namespace

CursorTrack::CursorTrack(const PointerLog& log, double omega, bool raw, double duration)
    : clicks(log.clicks), shapeChanges(log.shapeChanges), activity(activityTimes(log.samples, log.clicks)) {
    if (log.samples.empty()) return;

    const double d = std::isfinite(duration) ? std::clamp(duration, 0.0, longestDuration) : 0.0;
    const auto n = static_cast<std::size_t>(std::ceil(d * samplesPerSecond)) + 1;
    xs.resize(n);
    ys.resize(n);

    const std::span<const PointerSample> samples(log.samples);
    double x = samples.front().x, y = samples.front().y;
    double vx = 0, vy = 0;
    const double step = 1 / samplesPerSecond;
    std::size_t i = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double h = static_cast<double>(j) / samplesPerSecond;
        while (i + 1 < samples.size() && samples[i + 1].time <= h)
            ++i;
        const QPointF aim = target(samples, i, h);
        if (raw) {
            x = aim.x();
            y = aim.y();
        } else {
            // Semi-implicit Euler: the new velocity moves the position.
            vx += (omega * omega * (aim.x() - x) - 2 * omega * vx) * step;
            x += vx * step;
            vy += (omega * omega * (aim.y() - y) - 2 * omega * vy) * step;
            y += vy * step;
        }
        xs[j] = x;
        ys[j] = y;
    }
}

std::vector<double> CursorTrack::activityTimes(std::span<const PointerSample> samples,
                                               std::span<const Click> clicks) {
    std::vector<double> times;
    if (!samples.empty()) {
        times.push_back(samples.front().time);
        for (std::size_t k = 1; k < samples.size(); ++k) {
            const PointerSample& a = samples[k - 1];
            const PointerSample& b = samples[k];
            if (std::hypot(b.x - a.x, b.y - a.y) > movementThreshold) times.push_back(b.time);
        }
    }
    for (const Click& c : clicks)
        times.push_back(c.time);
    std::sort(times.begin(), times.end());
    return times;
}

QPointF CursorTrack::target(std::span<const PointerSample> samples, std::size_t i, double h) {
    const PointerSample& a = samples[i];
    if (a.time < h && i + 1 < samples.size()) {
        const PointerSample& b = samples[i + 1];
        const double gap = b.time - a.time;
        if (gap > 0 && gap < restingGap) {
            const double f = (h - a.time) / gap;
            return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        }
    }
    return {a.x, a.y};
}

std::optional<QPointF> CursorTrack::position(std::span<const double> xs, std::span<const double> ys,
                                             double t) {
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return std::nullopt;
    const double last = static_cast<double>(n - 1) / samplesPerSecond;
    // A time that is not a number reads as 0.
    const double u = (t > 0 ? std::min(t, last) : 0.0) * samplesPerSecond;
    const std::size_t i = std::min(static_cast<std::size_t>(u), n - 1);
    const std::size_t k = std::min(i + 1, n - 1);
    const double f = u - static_cast<double>(i);
    return QPointF(xs[i] + f * (xs[k] - xs[i]), ys[i] + f * (ys[k] - ys[i]));
}

int CursorTrack::shape(std::span<const CursorShapeChange> shapeChanges, double t) {
    const auto after =
        std::upper_bound(shapeChanges.begin(), shapeChanges.end(), t,
                         [](double time, const CursorShapeChange& c) { return time < c.time; });
    if (after == shapeChanges.begin()) return -1;
    return std::prev(after)->shape;
}

double CursorTrack::visibility(std::span<const double> activity, double t) {
    const auto next = std::upper_bound(activity.begin(), activity.end(), t);
    if (next == activity.begin()) return 1;
    const double last = *std::prev(next);
    const double a = smootherstep((t - last - idleDelay) / fadeOutLength);
    if (a <= 0) return 1;
    if (next != activity.end() && *next - t < fadeInLength)
        return 1 - a * smootherstep((*next - t) / fadeInLength);
    return 1 - a;
}

double CursorTrack::pressAmount(std::span<const Click> clicks, double t) {
    double amount = 0;
    for (const Click& c : clicks) {
        const double e = t - c.time;
        if (e > -pressLead && e <= 0)
            amount = std::max(amount, smootherstep((e + pressLead) / pressLead));
        else if (e > 0 && e < releaseLength)
            amount = std::max(amount, 1 - smootherstep(e / releaseLength));
    }
    return amount;
}

} // namespace nembor
