#include "recording/MediaPauses.h"

#include <algorithm>

namespace nembor {

void MediaPauses::pause(double t) {
    if (!pauses.empty() && !pauses.back().end) return;
    pauses.push_back(Pause{t, std::nullopt});
}

void MediaPauses::resume(double t) {
    if (pauses.empty() || pauses.back().end) return;
    pauses.back().end = std::max(t, pauses.back().start);
}

std::optional<double> MediaPauses::adjusted(double t) const {
    double offset = 0;
    for (const Pause& p : pauses) {
        if (p.start > t) break;
        if (!p.end || *p.end > t) return std::nullopt;
        offset += std::max(0.0, *p.end - p.start); // one that ends before it starts is none
    }
    return offset == 0 ? t : t - offset;
}

double MediaPauses::adjustedEnd(double t) const {
    double offset = 0;
    for (const Pause& p : pauses) {
        if (p.start > t) break;
        if (!p.end || *p.end > t) return p.start - offset;
        offset += std::max(0.0, *p.end - p.start); // one that ends before it starts is none
    }
    return t - offset;
}

} // namespace nembor
