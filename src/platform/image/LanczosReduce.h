#pragma once

// A reduction with the filter of image::lanczosResize with fewer lobes (the source averaged by
// area down to twice the output's size, then six Lanczos taps, or four where the source is at
// most twice the output's size) made in one pass at the output's size: two separable passes
// (down, then across) over integer weights that fold both steps together, the pass down reading
// the source rows in place and weighing them in 16 bits, with AVX2 where the processor has it.
// Made for screen content, where small text must stay crisp.
//
// Pure; any thread.

#include <QImage>
#include <QPointF>
#include <QRect>

namespace nembor::image {
struct Yuv420View;
}

namespace nembor::image::detail {

// The part `region` of `source` (pictureFormat) scaled by `scale` (0 < scale < 1), region in the
// scaled picture's pixels moved by `phase` (each side 0 ≤ phase < 1): pixel (x, y) covers the
// scaled picture from (x + phase.x, y + phase.y), centred on source point
// ((x + ½ + phase.x) / scale, (y + ½ + phase.y) / scale). Written into `into`, which must be
// region-sized and in pictureFormat. Output pixels that overlap the scaled picture take its
// filtered pixels, the filter's taps past the picture's edges reading its edge pixels, times the
// part of the pixel the scaled picture covers (less than whole only at its edges); the rest are
// transparent. The lobes' overshoot is clipped so that no colour channel exceeds alpha.
// `code` plain runs the passes without vectors (as on processors without AVX2), to the same bytes.
enum class ReduceCode { vector, plain };
void lanczosReducePart(const QImage& source, double scale, const QRect& region, QImage& into,
                       QPointF phase = {}, ReduceCode code = ReduceCode::vector);
// The same from a picture's 4:2:0 planes, as though they had first been turned into the picture
// (each chroma sample standing for its 2 x 2 pixels), but without making it: the planes are
// filtered down, turned into RGB at the output's height only, and filtered across.
void lanczosReducePart(const Yuv420View& source, double scale, const QRect& region, QImage& into,
                       QPointF phase = {}, ReduceCode code = ReduceCode::vector);

} // namespace nembor::image::detail
