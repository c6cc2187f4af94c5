#include "composition/LevelJob.h"

#include "platform/media/AudioReader.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace nembor {

std::expected<std::optional<AudioLevels>, LevelJob::Error>
LevelJob::read(const QString& movie, const std::vector<int>& tracks, const std::atomic<bool>* cancelled) {
    if (tracks.empty()) return std::optional<AudioLevels>();
    //: Measuring the loudness of a recording was stopped.
    const auto stopped = [] {
        return Error{QCoreApplication::translate("LevelJob", "Measuring was cancelled."), true};
    };
    AudioReaderSettings settings;
    settings.sampleRate = sampleRate;
    settings.channelCount = 1;
    settings.tracks = tracks;
    auto reader = AudioReader::open(movie, settings);
    if (!reader) return std::unexpected(Error{reader.error().message});
    LevelJob job;
    while (true) {
        if (cancelled && cancelled->load()) return std::unexpected(stopped());
        auto block = (*reader)->nextBlock();
        if (!block) return std::unexpected(Error{block.error().message});
        if (!*block) break;
        job.add((*block)->samples);
    }
    return job.finish();
}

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
