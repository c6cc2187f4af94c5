#include "model/BlurRegion.h"

#include <QCoreApplication>

namespace nembor {

namespace {

using Box4 = std::array<double, 4>;

Box4 numbers(const NormalizedBox& b) {
    return {b.x, b.y, b.width, b.height};
}

// 1 at distance 0, easing to 0 at a distance of 1 s.
double fade(double distance) {
    const double u = std::clamp(distance, 0.0, 1.0);
    return 1 - u * u * (3 - 2 * u);
}

double snapToFrame(double v) {
    constexpr double step = 1.0 / 30;
    return std::round(v / step) * step;
}

} // namespace

std::vector<PathSample> BlurFollow::samples() const {
    std::vector<PathSample> out;
    const std::size_t n = path.size() - path.size() % 5;
    out.reserve(n / 5);
    for (std::size_t k = 0; k + 5 <= n; k += 5)
        out.push_back(PathSample{path[k], NormalizedBox{path[k + 1], path[k + 2], path[k + 3], path[k + 4]}});
    return out;
}

void BlurFollow::setSamples(std::span<const PathSample> samples) {
    path.clear();
    path.reserve(samples.size() * 5);
    for (const PathSample& s : samples)
        path.insert(path.end(), {s.time, s.box.x, s.box.y, s.box.width, s.box.height});
}

std::optional<NormalizedBox> BlurFollow::pathBox(double t, std::span<const PathSample> s) {
    if (s.empty()) return std::nullopt;
    if (t <= s.front().time) return s.front().box;
    if (t >= s.back().time) return s.back().box;
    std::size_t lo = 0;
    std::size_t hi = s.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (t >= s[mid].time)
            lo = mid;
        else
            hi = mid;
    }
    const double span = s[hi].time - s[lo].time;
    if (!(span > 0)) return s[hi].box;
    const double f = (t - s[lo].time) / span;
    const NormalizedBox& a = s[lo].box;
    const NormalizedBox& b = s[hi].box;
    return NormalizedBox{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.width + (b.width - a.width) * f,
                         a.height + (b.height - a.height) * f};
}

std::array<double, 4> BlurFollow::keyframeOffset(double t, std::span<const PathSample> samples) const {
    if (keyframes.empty()) return {0, 0, 0, 0};
    const auto correction = [&](const BlurKeyframe& k) {
        Box4 d = numbers(k.box());
        if (const auto tracked = pathBox(k.time, samples)) {
            const Box4 p = numbers(*tracked);
            for (int i = 0; i < 4; ++i)
                d[i] -= p[i];
        }
        return d;
    };

    const BlurKeyframe* prev = nullptr;
    const BlurKeyframe* next = nullptr;
    for (const BlurKeyframe& k : keyframes) {
        if (k.time <= t) prev = &k;
        if (!next && k.time >= t) next = &k;
    }

    Box4 out{0, 0, 0, 0};
    if (prev && next) {
        const Box4 dp = correction(*prev);
        if (prev->time == next->time && prev->box() == next->box()) return dp;
        const Box4 dn = correction(*next);
        const double gap = next->time - prev->time;
        if (gap <= 2) {
            const double g = gap > 1e-9 ? gap : 1e-9;
            const double f = (t - prev->time) / g;
            for (int i = 0; i < 4; ++i)
                out[i] = dp[i] + (dn[i] - dp[i]) * f;
        } else {
            const double fp = fade(t - prev->time);
            const double fn = fade(next->time - t);
            for (int i = 0; i < 4; ++i)
                out[i] = dp[i] * fp + dn[i] * fn;
        }
    } else if (prev) {
        const Box4 dp = correction(*prev);
        const double fp = fade(t - prev->time);
        for (int i = 0; i < 4; ++i)
            out[i] = dp[i] * fp;
    } else if (next) {
        const Box4 dn = correction(*next);
        const double fn = fade(next->time - t);
        for (int i = 0; i < 4; ++i)
            out[i] = dn[i] * fn;
    }
    return out;
}

NormalizedBox BlurFollow::box(double t, std::span<const PathSample> samples) const {
    const auto tracked = pathBox(t, samples);
    if (!tracked) return anchor.box();
    const Box4 d = keyframeOffset(t, samples);
    return NormalizedBox{tracked->x + d[0], tracked->y + d[1], tracked->width + d[2], tracked->height + d[3]};
}

std::vector<std::pair<double, double>> BlurFollow::lostRanges() const {
    std::vector<std::pair<double, double>> out;
    for (const auto& entry : lost)
        if (entry.size() == 2 && entry[0] <= entry[1]) out.emplace_back(entry[0], entry[1]);
    return out;
}

std::vector<BlurKeyframe> BlurFollow::trackingKeyframes() const {
    std::vector<BlurKeyframe> out{anchor};
    for (const BlurKeyframe& k : keyframes)
        if (!BlurKeyframe::sameTime(k.time, anchor.time)) out.push_back(k);
    std::ranges::stable_sort(out, {}, &BlurKeyframe::time);
    return out;
}

void BlurFollow::setKeyframe(const NormalizedBox& b, double t) {
    removeKeyframes(t);
    keyframes.push_back(BlurKeyframe::at(t, b));
    std::ranges::stable_sort(keyframes, {}, &BlurKeyframe::time);
}

void BlurFollow::removeKeyframes(double t) {
    std::erase_if(keyframes, [&](const BlurKeyframe& k) { return BlurKeyframe::sameTime(k.time, t); });
}

NormalizedBox BlurRegion::box(double t) const {
    if (!follow) return NormalizedBox{x, y, width, height};
    const std::vector<PathSample> s = follow->samples();
    return follow->box(t, s);
}

std::pair<BlurRegion, bool> BlurRegion::removingKeyframe(double t) const {
    if (!follow || std::ranges::none_of(follow->keyframes, [&](const BlurKeyframe& k) {
            return BlurKeyframe::sameTime(k.time, t);
        }))
        return {*this, false};
    BlurRegion r = *this;
    r.follow->removeKeyframes(t);
    return {std::move(r), true};
}

BlurRegion BlurRegion::clamped(double duration, double minimumSize) const {
    BlurRegion r = *this;
    r.width = std::min(std::max(width, minimumSize), 1.0);
    r.height = std::min(std::max(height, minimumSize), 1.0);
    r.x = std::min(std::max(x, 0.0), 1 - r.width);
    r.y = std::min(std::max(y, 0.0), 1 - r.height);
    r.start = std::min(duration, std::max(std::min(start, end), 0.0));
    r.end = std::min(duration, std::max(std::max(start, end), 0.0));
    if (strength) r.strength = std::min(std::max(*strength, 0.0), 1.0);
    return r;
}

BlurRegion::Dragged BlurRegion::dragged(const Drag& drag, double duration) const {
    const double d = std::max(duration, 0.0);
    double newStart = start;
    double newEnd = end;
    switch (drag.part) {
    case Drag::Part::body: {
        const double length = end - start;
        newStart = std::min(std::max(d - length, 0.0), std::max(snapToFrame(start + drag.value), 0.0));
        newEnd = std::min(d, newStart + length);
        break;
    }
    case Drag::Part::start:
        newStart = std::min(std::max(end - 0.2, 0.0), std::max(snapToFrame(drag.value), 0.0));
        break;
    case Drag::Part::end:
        newEnd = std::max(std::min(d, snapToFrame(drag.value)), std::min(d, start + 0.2));
        break;
    }

    BlurRegion r = *this;
    r.start = newStart;
    r.end = newEnd;
    if (!follow) return Dragged{std::move(r), false};

    BlurFollow& f = *r.follow;
    const std::vector<PathSample> s = f.samples();
    bool anchorMoved = false;
    if (f.anchor.time < newStart || f.anchor.time > newEnd) {
        const double t = std::min(newEnd, std::max(f.anchor.time, newStart));
        f.anchor = BlurKeyframe::at(t, follow->box(t, s)); // with the keyframes before the drag
        anchorMoved = true;
    }
    std::erase_if(f.keyframes, [&](const BlurKeyframe& k) { return k.time < newStart || k.time > newEnd; });

    const bool needsTracking =
        s.empty() || newStart < s.front().time - 0.001 || s.back().time + 0.001 < newEnd || anchorMoved;
    return Dragged{std::move(r), needsTracking};
}

QString BlurRegion::title(Kind kind) {
    return caseTitle(kind, "BlurRegion");
}

} // namespace nembor
