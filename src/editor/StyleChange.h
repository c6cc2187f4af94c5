#pragma once

// Which parts of the project style an edit changed, so that a lane or an inspector section
// refreshes only when its own fields move. The groups follow what the views show: one lane per
// timed list, the cut list, the output settings, the cards, and everything else as the look.

#include "model/ProjectStyle.h"

#include <QFlags>

#include <cstdint>

namespace nembor {

enum class StyleField : std::uint32_t {
    edits = 1u << 0,         // trims, splits, left-out parts, speeds
    zooms = 1u << 1,         // the zoom list and the automatic zoom settings
    blurs = 1u << 2,         // hidden areas
    texts = 1u << 3,         // text overlays
    callouts = 1u << 4,      // callouts
    captions = 1u << 5,      // caption cues and how they show
    chapters = 1u << 6,      // chapters
    cameraMoments = 1u << 7, // camera moments
    frame = 1u << 8,         // frame keyframes and whether the frame follows
    output = 1u << 9,        // destination, size, codec, frame rate, versions
    cards = 1u << 10,        // intro and outro cards
    look = 1u << 11,         // every other field
};
Q_DECLARE_FLAGS(StyleFields, StyleField)
Q_DECLARE_OPERATORS_FOR_FLAGS(StyleFields)

// The groups whose fields differ between two styles; none when the styles are equal.
StyleFields changedStyleFields(const ProjectStyle& before, const ProjectStyle& after);

} // namespace nembor
