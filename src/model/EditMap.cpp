#include "model/EditMap.h"

#include <cmath>
#include <limits>

namespace nembor {

namespace {

// The bound of every tick count, far below the 64-bit range so that sums of counts cannot overflow.
constexpr std::int64_t maximumTicks = std::int64_t(1) << 50;

// A count rounded to the nearest whole number, halves away from zero, held within ±maximumTicks.
std::int64_t roundCount(double count) {
    if (std::isnan(count)) return 0;
    const double rounded = std::round(count);
    if (rounded >= double(maximumTicks)) return maximumTicks;
    if (rounded <= -double(maximumTicks)) return -maximumTicks;
    return static_cast<std::int64_t>(rounded);
}

std::int64_t addTicks(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return sum;
}

double seconds(std::int64_t ticks) {
    return double(ticks) / ticksPerSecond;
}

// Source seconds per output second of a range.
double speedOf(const EditMap::Range& range) {
    return range.outputLength > 0 ? (range.end - range.start) / range.outputLength : 1;
}

struct TickPart {
    std::int64_t start;
    std::int64_t end;
    double speed;
};

} // namespace

std::int64_t roundToTicks(double seconds) {
    return roundCount(seconds * ticksPerSecond);
}

EditMap::EditMap(const EditList& edits, double sourceDuration, double introLength, double outroLength) {
    std::vector<TickPart> parts;
    for (const EditList::Part& part : edits.keptParts(sourceDuration)) {
        const std::int64_t startTick = roundToTicks(part.start);
        const std::int64_t endTick = roundToTicks(part.end);
        if (startTick < endTick) parts.push_back(TickPart{startTick, endTick, part.speed});
    }
    if (parts.empty())
        parts.push_back(TickPart{0, std::max<std::int64_t>(1, roundToTicks(sourceDuration)), 1});

    const std::int64_t introTicks = std::max<std::int64_t>(0, roundToTicks(introLength));
    const std::int64_t outroTicks = std::max<std::int64_t>(0, roundToTicks(outroLength));
    std::int64_t cursor = introTicks;

    ranges.reserve(parts.size());
    std::int64_t previousEndTick = 0;
    for (const TickPart& part : parts) {
        const std::int64_t length = part.end - part.start;
        // A speed read from a hand-edited file that is not a positive number plays as normal speed.
        const double speed = std::isfinite(part.speed) && part.speed > 0 ? part.speed : 1;
        std::int64_t outputLength = length;
        if (std::abs(speed - 1) > 1e-9)
            outputLength = std::max<std::int64_t>(1, roundCount(double(length) / speed));

        const bool continuesPrevious = !ranges.empty() && previousEndTick == part.start;
        ranges.push_back(Range{seconds(part.start), seconds(part.end), seconds(cursor), seconds(outputLength),
                               continuesPrevious});
        previousEndTick = part.end;
        cursor = addTicks(cursor, outputLength);
    }

    intro = seconds(introTicks);
    outro = seconds(outroTicks);
    duration = seconds(addTicks(cursor, outroTicks));

    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const Range& p = ranges[i - 1];
        const Range& r = ranges[i];
        if (!r.continuesPrevious)
            cuts.push_back(Cut{r.outputStart, p.end, r.start, p.outputLength, r.outputLength});
    }
}

double EditMap::outputTime(double t) const noexcept {
    for (const Range& range : ranges) {
        if (t < range.start) return range.outputStart;
        if (t <= range.end) return range.outputStart + (t - range.start) / speedOf(range);
    }
    return duration - outro;
}

double EditMap::sourceTime(double t) const noexcept {
    if (ranges.empty()) return 0;
    if (t < ranges.front().outputStart) return ranges.front().start;
    for (const Range& range : ranges)
        if (t < range.outputStart + range.outputLength)
            return range.start + (t - range.outputStart) * speedOf(range);
    return ranges.back().end;
}

double EditMap::rate(double t) const noexcept {
    if (ranges.empty() || t < intro || t >= duration - outro) return 1;
    for (const Range& range : ranges)
        if (t < range.outputStart + range.outputLength) return speedOf(range);
    return speedOf(ranges.back());
}

std::vector<ClosedRange> EditMap::cardAndFastSpans() const {
    std::vector<ClosedRange> spans;
    const auto add = [&spans](double lower, double upper) {
        if (!spans.empty() && std::abs(lower - spans.back().upper) < 1e-9)
            spans.back().upper = upper;
        else
            spans.push_back(ClosedRange{lower, upper});
    };
    if (intro > 0) add(0, intro);
    for (const Range& range : ranges)
        if (range.outputLength > 0 && (range.end - range.start) / range.outputLength > 2.001)
            add(range.outputStart, range.outputStart + range.outputLength);
    if (outro > 0) add(duration - outro, duration);
    return spans;
}

} // namespace nembor
