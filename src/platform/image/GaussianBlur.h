#pragma once

// Gaussian blur of premultiplied pictures.
//
// Small sigmas (up to 3 pixels) are blurred at full size with a separable kernel of OpenCV's 8-bit
// Gaussian weights, in integers and with AVX2 where the processor has it; the results stay within
// one level of OpenCV's own blur, and a premultiplied picture stays premultiplied. Large sigmas
// are blurred on an area-averaged, downscaled copy and scaled back up, with the copy's blur chosen
// so that the total spread (downscale, blur and bilinear upscale together) matches the requested
// sigma. The cost of a large blur therefore hardly depends on sigma.
//
// Pure; any thread. Each thread keeps the small blur's few working rows from one call to the next.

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

// The same blur written into `into`, for callers that blur every frame: when `into` already has
// the result's size and pictureFormat, its pixels are overwritten in place and no new picture is
// allocated (unless `into` shares its pixels with another QImage, which then keeps them: writing
// detaches it first, as QImage always does). Otherwise `into` is replaced by a new picture of the
// right size. `into` may be `picture` itself (it then gets new pixels, since the blur reads the old
// ones to the end). A null picture makes `into` null.
void gaussianBlur(const QImage& picture, double sigma, QImage& into, BlurEdges edges = BlurEdges::transparent,
                  int grow = 0);

namespace detail {

// Which code blurs small sigmas: OpenCV's filter, the plain C++ one, or its AVX2 form (OpenCV's,
// whose own vector code is faster than the plain one, where the processor lacks AVX2). Large sigmas
// always go through OpenCV. For tests and benchmarks; gaussianBlur uses `vector`.
enum class BlurPath { library, plain, vector };
QImage gaussianBlurBy(BlurPath path, const QImage& picture, double sigma, BlurEdges edges, int grow);

} // namespace detail

} // namespace nembor::image
