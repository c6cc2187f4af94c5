#pragma once

// The capture animation styles as pure functions of progress: for a style, a scene (where the
// picture starts, where it lands, the size unit) and a progress 0–1, the ordered list of layers
// to draw, bottom first. No state and no clock: the caller owns time.
//
// Coordinates are top-left, y downward, in the caller's drawing units; sizes scale with the
// scene's unit (one point at the reference size). Every function here is pure and may run on
// any thread.

#include "render/AnimationLayer.h"
#include "model/CaptureAnimationStyle.h"

#include <QRectF>

#include <array>
#include <cstdint>
#include <vector>

namespace nembor {

struct CaptureAnimationScene {
    QRectF source;             // where the picture starts: the captured area
    QRectF card;               // where it lands
    double unit = 1;           // the size unit
    bool isFullScreen = false; // lift and card then shrink at take-off instead of growing
    bool operator==(const CaptureAnimationScene&) const = default;
};

// The layers of `style` at `progress` (clamped to 0–1); standard has none.
std::vector<AnimationLayer> layers(CaptureAnimationStyle style, const CaptureAnimationScene& scene,
                                   double progress);

// The reduced-motion flight of every style: the picture fades in on the card.
std::vector<AnimationLayer> reducedMotionLayers(const CaptureAnimationScene& scene, double progress);

// A fraction in [0, 1) that depends only on the step and the index (a 64-bit mix of both).
double hologramHash(std::uint64_t step, std::uint64_t index);

// The 18 band shifts of a hologram glitch: 0 below amplitude 1, else whole units from 0 to
// amplitude − 1, about half the bands staying in place.
std::array<double, 18> hologramGlitchOffsets(std::uint64_t step, double amplitude, double unit);

// One of the 48 shards of the shatter style (8 columns × 6 rows, index row × 8 + column): its
// start delay (progress), the bend of its path (units) and its spin (degrees).
struct ShatterShard {
    double delay;
    double dx;
    double dy;
    double spin;
};
extern const std::array<ShatterShard, 48> shatterShards;

} // namespace nembor
