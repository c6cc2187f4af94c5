#include "render/SpeedBadge.h"

#include "render/Easing.h"

#include <cmath>

namespace nembor {

namespace {

constexpr double fastAbove = 1.01;
constexpr double fadeLength = 0.2;

// The speed of a range, or nothing for a range without output length.
std::optional<double> speedOf(const EditMap::Range& range) {
    if (!(range.outputLength > 0)) return std::nullopt;
    return (range.end - range.start) / range.outputLength;
}

bool isFast(const EditMap::Range& range) {
    const auto speed = speedOf(range);
    return speed && *speed > fastAbove;
}

} // namespace

std::optional<SpeedBadge::Reading> SpeedBadge::speedAt(const EditMap& edits, double t) {
    if (!(edits.intro <= t && t < edits.duration - edits.outro) || edits.ranges.empty()) return std::nullopt;

    std::size_t i = 0;
    while (i + 1 < edits.ranges.size() && !(t < edits.ranges[i].outputStart + edits.ranges[i].outputLength)) ++i;
    const EditMap::Range& range = edits.ranges[i];

    const auto speed = speedOf(range);
    if (!speed || *speed <= fastAbove) return std::nullopt;

    const bool previousFast = i > 0 && range.continuesPrevious && isFast(edits.ranges[i - 1]);
    const bool nextFast = i + 1 < edits.ranges.size() && edits.ranges[i + 1].continuesPrevious &&
                          isFast(edits.ranges[i + 1]);
    const double in = previousFast ? 1 : (t - range.outputStart) / fadeLength;
    const double out = nextFast ? 1 : (range.outputStart + range.outputLength - t) / fadeLength;
    return Reading{*speed, smootherstep(in) * smootherstep(out)};
}

QString SpeedBadge::text(double speed) {
    const double r = std::round(speed * 10) / 10;
    const QString number = r == std::trunc(r) && std::abs(r) < 1e15 ? QString::number(static_cast<qint64>(r))
                                                                     : QString::asprintf("%.1f", r);
    return number + QChar(0x00D7);
}

} // namespace nembor
