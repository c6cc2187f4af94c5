#include "model/AudioLevels.h"

#include <algorithm>
#include <cmath>

namespace nembor {

float AudioLevels::noiseThreshold() const {
    if (levels.empty()) return -50.0f;
    std::vector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const float tenth = sorted[std::min(n / 10, n - 1)];
    return std::clamp(tenth + 14.0f, -50.0f, -24.0f);
}

std::optional<float> AudioLevels::speechMedian() const {
    const float threshold = noiseThreshold();
    std::vector<float> loud;
    for (float level : levels)
        if (level > threshold) loud.push_back(level);
    if (loud.size() < 20) return std::nullopt;
    std::sort(loud.begin(), loud.end());
    return loud[loud.size() / 2];
}

std::vector<ClosedRange> AudioLevels::speechRanges(double tail, double mergeGap) const {
    const float threshold = noiseThreshold();
    std::vector<ClosedRange> ranges;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!(levels[i] > threshold)) continue;
        const double start = windowSeconds * double(i);
        const double end = start + windowSeconds + tail;
        if (!ranges.empty() && start <= ranges.back().upper + mergeGap)
            ranges.back().upper = std::max(ranges.back().upper, end);
        else
            ranges.push_back({start, end});
    }
    return ranges;
}

} // namespace nembor
