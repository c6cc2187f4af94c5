#include "composition/SoundSchedule.h"

#include "composition/SoundVariant.h"
#include "model/EditMap.h"
#include "model/PointerLog.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace nembor {

std::vector<SoundEvent> SoundSchedule::makeEvents(const PointerLog& log, const EditMap& edits, bool clicks,
                                                  bool typing, const QString& signature) {
    const auto kept = [&](double t) {
        return std::any_of(edits.ranges.begin(), edits.ranges.end(),
                           [t](const EditMap::Range& r) { return r.start <= t && t <= r.end; });
    };
    // Key presses are silent where the range they start in plays faster than 2.001 times.
    const auto tooFast = [&](double t) {
        for (const EditMap::Range& r : edits.ranges)
            if (r.start <= t && t < r.end)
                return r.outputLength > 0 && (r.end - r.start) / r.outputLength > 2.001;
        return false;
    };
    std::vector<std::pair<double, SoundKind>> sounds;
    if (clicks)
        for (const Click& click : log.clicks)
            if (kept(click.time)) sounds.emplace_back(edits.outputTime(click.time), SoundKind::click);
    if (typing)
        for (const KeyPress& key : log.keys) {
            if (!kept(key.time) || tooFast(key.time)) continue;
            SoundKind kind = SoundKind::key;
            switch (key.kind) {
            case KeyPress::Kind::letter:
                kind = SoundKind::key;
                break;
            case KeyPress::Kind::space:
                kind = SoundKind::space;
                break;
            case KeyPress::Kind::returnKey:
                kind = SoundKind::returnKey;
                break;
            case KeyPress::Kind::deleteKey:
                kind = SoundKind::deleteKey;
                break;
            }
            sounds.emplace_back(edits.outputTime(key.time), kind);
        }
    std::stable_sort(sounds.begin(), sounds.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::array<int, 5> counters{};
    std::vector<SoundEvent> events;
    events.reserve(sounds.size());
    for (const auto& [time, kind] : sounds) {
        int& n = counters[std::size_t(kind)];
        events.push_back({time, kind, (7 * n + 1) % SoundVariant::count(kind), signature});
        ++n;
    }
    return events;
}

std::vector<std::vector<SoundEvent>> SoundSchedule::lanes(std::span<const SoundEvent> events, int count) {
    const std::size_t laneCount = std::size_t(std::max(count, 1));
    std::vector<std::vector<SoundEvent>> out(laneCount);
    std::vector<double> freeFrom(laneCount, -std::numeric_limits<double>::infinity());
    for (const SoundEvent& event : events) {
        std::optional<std::size_t> best;
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            if (freeFrom[lane] <= event.time && (!best || freeFrom[lane] < freeFrom[*best])) best = lane;
        if (!best) continue;
        out[*best].push_back(event);
        freeFrom[*best] = event.time + 0.25;
    }
    return out;
}

} // namespace nembor
