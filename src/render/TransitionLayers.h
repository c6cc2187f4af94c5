#pragma once

// Two reuses of the capture animation styles over video frames:
// - cut transitions: the outgoing frame flies into a small thumbnail at the lower left with the
//   style of the same name, each layer composited over the incoming frame;
// - entrances of callouts and cards: the element grows out of a smaller, lower copy of itself
//   towards its final rectangle.
//
// Coordinates are top-left, y downward, in frame pixels; the size unit is one point of an
// 800 × 500 reference frame. Pure functions; any thread.

#include "render/AnimationLayer.h"
#include "render/CaptureAnimationScene.h"
#include "model/Entrance.h"

#include <vector>

namespace nembor {

// The scene of a cut transition in a width × height frame: the whole frame flying into a
// thumbnail 112 units wide, 24 units from the lower-left corner.
CaptureAnimationScene transitionScene(double width, double height);

// The layers of a cut transition with `style` at `progress` (clamped to 0–1): square corners at
// the start, everything faded out at the end.
std::vector<AnimationLayer> transitionLayers(CaptureAnimationStyle style, double width, double height,
                                             double progress);

// The hologram cut transition: the frame dissolves into scan lines that a sweeping beam clears
// from the top, revealing the incoming frame.
std::vector<AnimationLayer> hologramTransitionLayers(double width, double height, double progress);

// The layers of an element entering at its final rectangle `finalRect` in a width × height
// frame at `progress`: below 0 counts as 0; at 1 and above, and for `none`, one flat picture at
// the final rectangle.
std::vector<AnimationLayer> entranceLayers(Entrance entrance, const QRectF& finalRect, double width,
                                           double height, double progress);

} // namespace nembor
