#include "composition/LevelJob.h"

#include <algorithm>
#include <cmath>

namespace nembor {

float LevelJob::level(double sumOfSquares, int count) {
    const double rms = std::sqrt(sumOfSquares / double(count));
    const double decibels = 20.0 * std::log10(std::max(rms, 1e-9));
    return std::max(float(decibels), AudioLevels::floorDecibels);
}

void LevelJob::add(std::span<const float> samples) {
    for (float sample : samples) {
        sum_ += double(sample) * double(sample);
        if (++count_ == window) {
            levels_.levels.push_back(level(sum_, window));
            sum_ = 0;
            count_ = 0;
        }
    }
}

AudioLevels LevelJob::finish() {
    if (count_ > 0) levels_.levels.push_back(level(sum_, count_));
    sum_ = 0;
    count_ = 0;
    return std::exchange(levels_, {});
}

} // namespace nembor
