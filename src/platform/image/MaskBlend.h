#pragma once

// Blending two pictures through a mask: where the mask is full the foreground shows, where it is
// empty the background, in between a mix of the two.
//
// The three pictures share one pixel grid with the origin at their top-left corners; the result
// covers the largest width and the largest height among them, and a picture that is null or
// smaller counts as transparent (a mask as empty) where it has no pixels. So an empty foreground
// gives the background with a hole where the mask is full, and an empty background cuts the
// foreground out along the mask.
//
// Pure; any thread.

#include <QImage>

namespace nembor::image {

// The mask's strength is its Rec. 709 luminance (for a white mask that is its alpha). A mask in
// an 8-bit grey or alpha format is taken as it stands.
QImage blendWithMask(const QImage& foreground, const QImage& background, const QImage& mask);

// The same blend written into `into`, for callers that blend every frame: when `into` already has
// the result's size and pictureFormat and shares its pixels with no other QImage, they are
// overwritten in place; otherwise `into` is replaced by a new picture. A blend with nothing to
// cover makes `into` null. `into` must not hold the pixels of one of the three pictures.
void blendWithMask(const QImage& foreground, const QImage& background, const QImage& mask, QImage& into);

// The mask's strength is its alpha.
QImage blendWithAlphaMask(const QImage& foreground, const QImage& background, const QImage& mask);

} // namespace nembor::image
