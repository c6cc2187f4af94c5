#include "composition/AudioAnalyzer.h"

#include "composition/LevelJob.h"
#include "model/PackageLayout.h"
#include "render/CursorTrack.h"
#include "platform/media/MovieAsset.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// Pieces of each range inside each segment, ordered by segment, then by range.
std::vector<ClosedRange> cutToSegments(std::span<const ClosedRange> segments,
                                       const std::vector<ClosedRange>& ranges, double shrink,
                                       double minimumRange, double minimumPiece) {
    std::vector<ClosedRange> out;
    for (const ClosedRange& segment : segments) {
        for (const ClosedRange& range : ranges) {
            if ((range.upper - range.lower) < minimumRange) continue;
            const ClosedRange piece{std::max(range.lower + shrink, segment.lower),
                                    std::min(range.upper - shrink, segment.upper)};
            if ((piece.upper - piece.lower) >= minimumPiece) out.push_back(piece);
        }
    }
    return out;
}

} // namespace

std::expected<std::optional<AudioAnalysis>, AudioMeasureError>
AudioAnalyzer::measure(const QString& packageFolder, const std::vector<AudioSource>& audioSources,
                       const std::atomic<bool>* cancelled) {
    const QString movie = QDir(packageFolder).filePath(QString::fromLatin1(PackageLayout::recordingFile));
    const auto asset = MovieAsset::open(movie);
    if (!asset) return std::unexpected(AudioMeasureError{asset.error().message});
    const int trackCount = int(asset->audioTracks().size());
    if (trackCount == 0) return std::optional<AudioAnalysis>();

    std::vector<int> all(static_cast<std::size_t>(trackCount), 0);
    for (int i = 0; i < trackCount; ++i)
        all[std::size_t(i)] = i;
    auto mixed = LevelJob::read(movie, all, cancelled);
    if (!mixed) return std::unexpected(mixed.error());
    AudioAnalysis analysis{std::move(**mixed), std::nullopt};

    const auto position = std::find(audioSources.begin(), audioSources.end(), AudioSource::microphone);
    const auto track = int(position - audioSources.begin());
    if (position != audioSources.end() && track < trackCount) {
        if (trackCount == 1) {
            analysis.microphone = analysis.mixed;
        } else {
            auto microphone = LevelJob::read(movie, {track}, cancelled);
            if (!microphone) return std::unexpected(microphone.error());
            analysis.microphone = std::move(*microphone);
        }
    }
    return analysis;
}

AudioAnalyzer::Activity AudioAnalyzer::activity(const PointerLog& log) {
    Activity a;
    a.pointer = CursorTrack::activityTimes(log.samples, {});
    a.clicks.reserve(log.clicks.size());
    for (const Click& c : log.clicks)
        a.clicks.push_back(c.time);
    a.keys.reserve(log.keys.size() + log.shortcuts.size() + log.scrolls.size());
    for (const KeyPress& k : log.keys)
        a.keys.push_back(k.time);
    for (const ShortcutPress& s : log.shortcuts)
        a.keys.push_back(s.time);
    a.keys.insert(a.keys.end(), log.scrolls.begin(), log.scrolls.end());
    return a;
}

std::vector<ClosedRange> AudioAnalyzer::normalSpeedSegments(const EditList& edits, double duration) {
    std::vector<ClosedRange> out;
    for (const EditList::Segment& s : edits.segments(duration))
        if (!s.isRemoved && std::abs(s.speed - 1) <= 0.001) out.push_back({s.start, s.end});
    return out;
}

std::vector<ClosedRange> AudioAnalyzer::pauseRanges(const PointerLog& log, const AudioLevels& levels,
                                                    const EditList& edits, double duration) {
    return pauseRanges(activity(log), levels, normalSpeedSegments(edits, duration));
}

// Clicks are marked with the pointer's margin, the same as CursorTrack::activityTimes with clicks.
std::vector<ClosedRange> AudioAnalyzer::waitingRanges(const PointerLog& log, const AudioLevels* levels,
                                                      const EditList& edits, double duration) {
    return waitingRanges(activity(log), levels, normalSpeedSegments(edits, duration), duration);
}

std::vector<ClosedRange> AudioAnalyzer::pauseRanges(const Activity& activity, const AudioLevels& levels,
                                                    std::span<const ClosedRange> normalSpeedSegments) {
    std::vector<ClosedRange> intervals = levels.speechRanges(0.15, 0);
    if (intervals.empty()) return {};
    const double searchStart = intervals.front().upper;
    const double searchEnd = intervals.back().lower;

    intervals.reserve(intervals.size() + activity.pointer.size() + activity.clicks.size() +
                      activity.keys.size());
    for (double t : activity.pointer)
        intervals.push_back({t - 0.2, t + 0.2});
    for (double t : activity.clicks)
        intervals.push_back({t - 0.3, t + 0.8});
    for (double t : activity.keys)
        intervals.push_back({t - 0.3, t + 0.8});
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const ClosedRange& a, const ClosedRange& b) { return a.lower < b.lower; });

    std::vector<ClosedRange> gaps;
    double reached = searchStart;
    for (const ClosedRange& interval : intervals) {
        if (!(interval.upper > reached)) continue;
        if (interval.lower > reached && interval.lower <= searchEnd)
            gaps.push_back({reached, interval.lower});
        reached = interval.upper;
    }
    return cutToSegments(normalSpeedSegments, gaps, 0.3, 1.0, 0.4);
}

std::vector<ClosedRange> AudioAnalyzer::waitingRanges(const Activity& activity, const AudioLevels* levels,
                                                      std::span<const ClosedRange> normalSpeedSegments,
                                                      double duration) {
    constexpr double cell = 0.1;
    const long count = std::max(long(std::ceil(duration / cell)), 1L);
    std::vector<bool> busy(std::size_t(count), false);
    const auto mark = [&](double t, double margin) {
        const double low = std::floor((t - margin) / cell);
        const double high = std::ceil((t + margin) / cell);
        if (!(high >= 0) || !(low <= double(count - 1))) return; // outside the grid (or not a number)
        const long first = long(std::max(low, 0.0));
        const long last = long(std::min(high, double(count - 1)));
        for (long i = first; i <= last; ++i)
            busy[std::size_t(i)] = true;
    };
    for (double t : activity.pointer)
        mark(t, 0.3);
    for (double t : activity.clicks)
        mark(t, 0.3);
    for (double t : activity.keys)
        mark(t, 0.5);
    if (levels) {
        const float threshold = levels->noiseThreshold();
        for (std::size_t i = 0; i < levels->levels.size(); ++i)
            if (levels->levels[i] > threshold) mark((double(i) + 0.5) * AudioLevels::windowSeconds, 0.35);
    }

    std::vector<ClosedRange> stretches;
    std::optional<long> runStart;
    for (long i = 0; i <= count; ++i) {
        const bool idle = i < count && !busy[std::size_t(i)];
        if (idle) {
            if (!runStart) runStart = i;
            continue;
        }
        if (!runStart) continue;
        const ClosedRange span{double(*runStart) * cell, std::min(double(i) * cell, duration)};
        if ((span.upper - span.lower) >= 4.0) stretches.push_back({span.lower + 0.5, span.upper - 0.5});
        runStart.reset();
    }
    return cutToSegments(normalSpeedSegments, stretches, 0, 0, 3.0);
}

} // namespace nembor
