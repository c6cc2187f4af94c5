#pragma once

// Cutting a rectangle out of a picture.
//
// Pure; any thread.

#include <QImage>
#include <QRect>

namespace nembor::image {

// The pixels of `rect` (top-left, y-downward pixels); where it reaches past the picture the
// result is transparent.
QImage cropped(const QImage& picture, const QRect& rect);

// The pixels of `rect`, where it reaches past the picture the picture's edge pixels repeated
// outward (so a later blur does not darken the borders).
QImage croppedExtended(const QImage& picture, const QRect& rect);

} // namespace nembor::image
