#pragma once

// The bilinear resampling under drawWarped: rows of a destination filled from a source picture
// through a projective mapping, with AVX2 where the processor has it.
//
// Pure; any thread.

#include <QImage>
#include <QTransform>

namespace nembor::image::detail {

// True when this processor runs the vectorised warp; without it warpInto does nothing and
// returns false, and the caller resamples another way.
bool vectorWarpAvailable();

// Fills every pixel of `into` (pictureFormat) with `source` (pictureFormat) resampled bilinearly:
// destination pixel (x, y) takes the source at toSource(x + origin.x, y + origin.y), where
// whole coordinates are pixel centres on both sides. Positions are rounded to 1/32 of a pixel and
// the four neighbours weighed in integers, as OpenCV's bilinear warp does; neighbours past the
// source's edges count as transparent black. False (and `into` untouched) when the vectorised
// warp is not available.
bool warpInto(const QImage& source, const QTransform& toSource, QPoint origin, QImage& into);

} // namespace nembor::image::detail
