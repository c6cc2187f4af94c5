#pragma once

// The preset two-colour gradients a background can show. The project style stores the index of
// one; the list is made once and shared, and any thread may read it.

#include "model/RGBA.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace nembor {

struct BackgroundGradient {
    int id = 0;
    QString name; // for the locale current when the list was made
    RGBA start;
    RGBA end;

    bool operator==(const BackgroundGradient&) const = default;

    // The eight presets, ids 0 to 7: Amber, Ocean, Violet, Mint, Rose, Sky, Graphite, Mist.
    static const std::vector<BackgroundGradient>& presets();

    // A stored index clamped into the list: below 0 the first preset, past the end the last.
    static std::size_t clampedIndex(std::int64_t index);
    static const BackgroundGradient& preset(std::int64_t index) { return presets()[clampedIndex(index)]; }
};

} // namespace nembor
