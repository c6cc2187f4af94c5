#include "model/VoiceSettings.h"

#include <algorithm>

namespace nembor {

VoiceSettings::VoiceSettings(bool enhanceOn, bool reduceNoiseOn, const std::optional<AudioLevels>& levels)
    : enhance(enhanceOn), reduceNoise(reduceNoiseOn) {
    if (!levels) return;
    if (const auto median = levels->speechMedian()) gain = std::clamp(-19.0f - *median + 3.0f, -8.0f, 18.0f);
    if (!levels->levels.empty()) {
        std::vector<float> sorted = levels->levels;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        noiseFloor = sorted[std::min(n / 5, n - 1)];
    }
}

} // namespace nembor
