#include "render/ZoomSegment.h"

#include "render/CursorTrack.h"
#include "model/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

namespace {

constexpr double minimumDepth = 1.001;

FocusPoint clampedPoint(double x, double y) {
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

// The clicks by time, clicks of equal time in their given order.
std::vector<Click> sortedByTime(std::span<const Click> clicks) {
    std::vector<Click> sorted(clicks.begin(), clicks.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Click& a, const Click& b) { return a.time < b.time; });
    return sorted;
}

// Adds a glide for each later click that lies at least the threshold away (on either axis) from
// the last point glided to, starting the glide panLead before the click but within the ramps.
void addGlides(ZoomSegment& segment, std::span<const Click> laterClicks, const ZoomTiming& timing,
               double depth) {
    const double threshold = 2 * timing.panThreshold / depth;
    FocusPoint reference = segment.focus;
    for (const Click& click : laterClicks) {
        const FocusPoint to = clampedPoint(click.x, click.y);
        if (std::abs(to.x - reference.x) < threshold && std::abs(to.y - reference.y) < threshold) continue;
        const double start =
            std::min(segment.zoomOutStart, std::max(click.time - timing.panLead, segment.zoomInStart));
        const FocusPoint from = segment.focusAt(start, 0);
        segment.pans.push_back({start, timing.panLength, from, to});
        reference = to;
    }
}

double progress(double t, double start, double end) {
    return (t - start) / (end - start);
}

} // namespace

ZoomTiming ZoomSegment::timing(double depth, double speed) {
    const double r = speed <= 0 ? 2.2 : 0.6 + 1.6 * (1 - std::min(speed, 1.0));
    return {depth, 0.6 * r, r, 1.6, 0.5 * r, 0.8 * r, 0.6, 0.12};
}

std::vector<ZoomSegment> ZoomSegment::automatic(std::span<const Click> clicks, const ZoomTiming& timing,
                                                double duration) {
    std::vector<ZoomSegment> segments;
    if (!(duration > 0) || !(timing.depth > minimumDepth)) return segments;

    std::vector<Click> kept;
    for (const Click& c : clicks)
        if (c.time >= 0 && c.time <= duration) kept.push_back(c);
    kept = sortedByTime(kept);

    const double groupDistance = timing.hold + timing.ramp + timing.lead + timing.gap;
    std::size_t first = 0;
    while (first < kept.size()) {
        std::size_t end = first + 1;
        while (end < kept.size() && kept[end].time - kept[end - 1].time <= groupDistance)
            ++end;
        const std::span<const Click> group(kept.data() + first, end - first);
        first = end;

        const double previousEnd = segments.empty() ? 0.0 : segments.back().zoomOutEnd;
        ZoomSegment segment;
        segment.zoomInStart = std::max(group.front().time - timing.lead, previousEnd);
        if (duration - segment.zoomInStart < 0.5) continue;
        const double rampLength = std::min((duration - segment.zoomInStart) / 2, timing.ramp);
        segment.zoomInEnd = segment.zoomInStart + rampLength;
        segment.zoomOutStart =
            std::min(std::max(group.back().time + timing.hold, segment.zoomInEnd), duration - rampLength);
        segment.zoomOutEnd = segment.zoomOutStart + rampLength;
        segment.scale = timing.depth;
        segment.focus = clampedPoint(group.front().x, group.front().y);
        for (const Click& c : group)
            segment.clickTimes.push_back(c.time);
        addGlides(segment, group.subspan(1), timing, timing.depth);
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::vector<ZoomSegment> ZoomSegment::manual(std::span<const ZoomEdit> edits, std::span<const Click> clicks,
                                             const ZoomTiming& timing, std::span<const double> xs,
                                             std::span<const double> ys, double duration) {
    const std::vector<Click> sortedClicks = sortedByTime(clicks);
    std::vector<ZoomEdit> sortedEdits(edits.begin(), edits.end());
    std::stable_sort(sortedEdits.begin(), sortedEdits.end(),
                     [](const ZoomEdit& a, const ZoomEdit& b) { return a.start < b.start; });

    std::vector<ZoomSegment> segments;
    for (const ZoomEdit& edit : sortedEdits) {
        const double s = std::max(edit.start, 0.0);
        const double e = std::min(edit.end, duration);
        const double depth = edit.depth.value_or(timing.depth);
        if (!(e - s >= 0.1) || !(depth > minimumDepth)) continue;

        ZoomSegment segment;
        const double rampLength = std::min((e - s) / 2, timing.ramp);
        segment.zoomInStart = s;
        segment.zoomInEnd = s + rampLength;
        segment.zoomOutStart = e - rampLength;
        segment.zoomOutEnd = e;
        segment.scale = depth;

        const auto coveredBegin = std::lower_bound(sortedClicks.begin(), sortedClicks.end(), s,
                                                   [](const Click& c, double time) { return c.time < time; });
        const auto coveredEnd = std::lower_bound(coveredBegin, sortedClicks.end(), e,
                                                 [](const Click& c, double time) { return c.time < time; });
        const std::span<const Click> covered(coveredBegin, coveredEnd);
        for (const Click& c : covered)
            segment.clickTimes.push_back(c.time);

        if (edit.focus) {
            segment.focus = clampedPoint(edit.focus->x, edit.focus->y);
        } else if (!covered.empty()) {
            segment.focus = clampedPoint(covered.front().x, covered.front().y);
            addGlides(segment, covered.subspan(1), timing, depth);
        } else if (const auto cursor = CursorTrack::position(xs, ys, segment.zoomInEnd)) {
            // The focus stays inside the frame even where the pointer left the recorded area.
            segment.focus = clampedPoint(cursor->x(), cursor->y());
        } else {
            segment.focus = {0.5, 0.5};
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

double ZoomSegment::amount(double t, double spring) const {
    if (t <= zoomInStart || t >= zoomOutEnd) return 0;
    if (t < zoomInEnd) {
        const double p = progress(t, zoomInStart, zoomInEnd);
        return spring > 0 ? springEase(p, spring) : bezierEase(p, 0.45, 0, 0.15, 1);
    }
    if (t <= zoomOutStart) return 1;
    return 1 - bezierEase(progress(t, zoomOutStart, zoomOutEnd), 0.42, 0, 0.58, 1);
}

FocusPoint ZoomSegment::focusAt(double t, double spring) const {
    if (pans.empty() || !(pans.front().start < t)) return focus;
    const Pan* current = &pans.front();
    for (const Pan& pan : pans) {
        if (!(pan.start < t)) break;
        current = &pan;
    }
    const double p = (t - current->start) / current->duration;
    const double eased = spring > 0 ? springEase(p, spring) : bezierEase(p, 0.42, 0, 0.58, 1);
    return {current->from.x + (current->to.x - current->from.x) * eased,
            current->from.y + (current->to.y - current->from.y) * eased};
}

double ZoomSegment::motionWeight(double t) const {
    using std::numbers::pi;
    double w = 0;
    if (zoomInStart < t && t < zoomInEnd)
        w = std::sin(pi * progress(t, zoomInStart, zoomInEnd));
    else if (zoomOutStart < t && t < zoomOutEnd)
        w = std::sin(pi * progress(t, zoomOutStart, zoomOutEnd));
    for (const Pan& pan : pans)
        if (pan.start < t && t < pan.start + pan.duration)
            w = std::max(w, 0.8 * std::sin(pi * (t - pan.start) / pan.duration));
    return w;
}

double ZoomSegment::swingWeight(double t) const {
    using std::numbers::pi;
    const double side = focus.x >= 0.5 ? 1 : -1;
    double v = 0;
    if (zoomInStart < t && t < zoomInEnd)
        v = side * std::sin(pi * progress(t, zoomInStart, zoomInEnd));
    else if (zoomOutStart < t && t < zoomOutEnd)
        v = -side * std::sin(pi * progress(t, zoomOutStart, zoomOutEnd));
    for (const Pan& pan : pans) {
        if (pan.start < t && t < pan.start + pan.duration) {
            const double w = std::sin(pi * (t - pan.start) / pan.duration);
            v += pan.from.x <= pan.to.x ? w : -w;
        }
    }
    return std::clamp(v, -1.0, 1.0);
}

} // namespace nembor
