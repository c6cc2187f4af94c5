#include "model/BackgroundMusic.h"

#include "model/EditMap.h"

#include <algorithm>

namespace nembor {

std::vector<ClosedRange> BackgroundMusic::heardRanges(std::span<const ClosedRange> speech,
                                                      const EditMap& edits) {
    std::vector<ClosedRange> heard;
    for (const EditMap::Range& kept : edits.ranges) {
        if (kept.outputLength > 0 && (kept.end - kept.start) / kept.outputLength > 2.001) continue;
        for (const ClosedRange& range : speech) {
            const double start = std::max(kept.start, range.lower);
            const double end = std::min(kept.end, range.upper);
            if (start < end) heard.push_back({edits.outputTime(start), edits.outputTime(end)});
        }
    }
    return heard;
}

std::vector<BackgroundMusic::VolumePoint> BackgroundMusic::envelope(std::span<const ClosedRange> heard,
                                                                    double length, double volume) {
    if (length <= 0) return {};
    std::vector<ClosedRange> ranges;
    for (const ClosedRange& range : heard)
        if (range.upper > 0 && range.lower < length) ranges.push_back(range);

    std::vector<double> times{0, std::min(length, 1.5), std::max(length - 2.5, 0.0), length};
    for (const ClosedRange& range : ranges)
        for (double t : {range.lower - 0.4, range.lower - 0.1, range.upper, range.upper + 0.7})
            if (t > 0 && t < length) times.push_back(t);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<VolumePoint> points;
    points.reserve(times.size());
    for (double t : times) {
        const double fade = std::min({t / 1.5, (length - t) / 2.5, 1.0});
        const double level = fade <= 0 ? 0 : volume * fade;
        double duck = 0;
        for (const ClosedRange& range : ranges) {
            if (range.lower - 0.1 <= t && t <= range.upper) {
                duck = 1;
                break;
            }
            if (range.lower - 0.4 < t && t < range.lower - 0.1)
                duck = std::max(duck, (t - (range.lower - 0.4)) / 0.3);
            else if (range.upper < t && t < range.upper + 0.7)
                duck = std::max(duck, 1 - (t - range.upper) / 0.7);
        }
        points.push_back({t, level * (1 - 0.7 * duck)});
    }
    return points;
}

} // namespace nembor
