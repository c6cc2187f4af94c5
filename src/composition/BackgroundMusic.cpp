#include "composition/BackgroundMusic.h"

#include <algorithm>

namespace nembor {

std::vector<BackgroundMusic::VolumePoint> BackgroundMusic::envelope(std::span<const TimeRange> heard, double length,
                                                                    double volume) {
    if (length <= 0) return {};
    std::vector<TimeRange> ranges;
    for (const TimeRange& range : heard)
        if (range.end > 0 && range.start < length) ranges.push_back(range);

    std::vector<double> times{0, std::min(length, 1.5), std::max(length - 2.5, 0.0), length};
    for (const TimeRange& range : ranges)
        for (double t : {range.start - 0.4, range.start - 0.1, range.end, range.end + 0.7})
            if (t > 0 && t < length) times.push_back(t);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<VolumePoint> points;
    points.reserve(times.size());
    for (double t : times) {
        const double fade = std::min({t / 1.5, (length - t) / 2.5, 1.0});
        const double level = fade <= 0 ? 0 : volume * fade;
        double duck = 0;
        for (const TimeRange& range : ranges) {
            if (range.start - 0.1 <= t && t <= range.end) {
                duck = 1;
                break;
            }
            if (range.start - 0.4 < t && t < range.start - 0.1)
                duck = std::max(duck, (t - (range.start - 0.4)) / 0.3);
            else if (range.end < t && t < range.end + 0.7)
                duck = std::max(duck, 1 - (t - range.end) / 0.7);
        }
        points.push_back({t, level * (1 - 0.7 * duck)});
    }
    return points;
}

} // namespace nembor
