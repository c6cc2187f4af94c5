#pragma once

// The measures of the hidden areas that FrameRenderer::hideAreas draws (defined with it in
// SceneOverlays.cpp): how coarse the pixellation and how wide the blur are for a recording of a
// given width, how an area's strength scales them, and which pixels an area covers.
//
// Pure functions; any thread.

#include "model/NormalizedBox.h"

#include <QRect>

#include <optional>

namespace nembor::SceneOverlays {

// The block size of a pixellated area at strength 0.5: 1.8 % of the recording's width, at least
// 14 pixels.
double basePixelSize(double pictureWidth);

// The blur sigma of a blurred area at strength 0.5: 1.2 % of the recording's width, at least 14.
double baseBlurSigma(double pictureWidth);

// The factor on the base size for an area's strength: 1 without a strength, 0.5 for 0 or less,
// else 2^((min(strength, 1) − 0.5) × 2), rising from just above 0.5 to 2 at a strength of 1.
double strengthFactor(std::optional<double> strength);

// The pixels a box (fractions of the frame, y from the top) covers in a picture of W × H pixels,
// origin at the bottom-left, y upward: rounded outward to whole pixels and cut at the picture's
// edges. Nothing when less than 2 pixels wide or high remain, or the box is not finite.
std::optional<QRect> areaPixels(const NormalizedBox& box, int pictureWidth, int pictureHeight);

// The corner radius of an area's rounded rectangle: a quarter of its shorter side, at most 10.
double areaCornerRadius(const QRect& pixels);

} // namespace nembor::SceneOverlays
