#pragma once

// Gaussian blur of premultiplied pictures.
//
// Small sigmas are blurred with a separable kernel at full size; large sigmas are blurred on an
// area-averaged, downscaled copy and scaled back up, with the copy's blur chosen so that the total
// spread (downscale, blur and bilinear upscale together) matches the requested sigma. The cost of
// a large blur therefore hardly depends on sigma.
//
// Pure; any thread.

#include <QImage>

namespace nembor::image {

// What lies outside the picture while it is blurred.
enum class BlurEdges {
    transparent, // nothing: the picture fades out at its borders and its energy spreads outward
    extended,    // its edge pixels repeated without end: borders keep their colour and opacity
};

// The picture blurred with a Gaussian of standard deviation `sigma` pixels. The result covers the
// picture's extent grown by `grow` pixels on every side (pixel (grow, grow) of the result lies over
// pixel (0, 0) of the picture), so that with transparent edges and grow >= 3 sigma nothing of the
// blurred energy is cut off. A sigma of 0 or less (or not finite) gives the picture unblurred, grown.
QImage gaussianBlur(const QImage& picture, double sigma, BlurEdges edges = BlurEdges::transparent,
                    int grow = 0);

} // namespace nembor::image
