#pragma once

// How much edge a picture holds: the mean Sobel gradient magnitude of its greyscale (Rec. 601
// luma of the premultiplied colour, 0..1) over an area. Softening a picture lowers it, so the
// ratio of two pictures' figures tells how much sharpness a resampling kept.
//
// Pure; any thread.

#include <QImage>
#include <QRect>

namespace nembor::image {

// The mean over the pixels of `area` (cut to the picture, less its one-pixel border, which has no
// full neighbourhood) of sqrt(gx² + gy²), gx and gy the 3 × 3 Sobel responses (a straight step
// from black to white gives 4 on the two pixels beside it); 0 when nothing of the area lies inside.
double edgeEnergy(const QImage& picture, const QRect& area);

} // namespace nembor::image
