#pragma once

// Resampling premultiplied pictures to another size.
//
// Lanczos keeps edges sharp; for strong reductions the picture is first area-averaged to twice
// the target size so that fine detail does not alias, and the ringing of the Lanczos lobes is
// kept within valid premultiplied values (no colour channel above alpha). Area averaging is the
// cheap choice for reductions (thumbnails, measurements).
//
// Pure; any thread.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace nembor::image {

// The size that scaling a picture by `scale` (horizontally additionally by `aspectRatio`) gives:
// each side rounded to the nearest whole pixel, at least 1 for a positive result, empty when the
// picture is empty or a factor is not positive.
QSize scaledSize(QSize size, double scale, double aspectRatio = 1.0);

// Lanczos scaling by `scale`, with widths additionally multiplied by `aspectRatio`.
QImage lanczosScale(const QImage& picture, double scale, double aspectRatio = 1.0);

// Lanczos resampling to exactly `size`.
QImage lanczosResize(const QImage& picture, QSize size);

// Area-average resampling to exactly `size` (each target pixel the mean of the source area it
// covers); enlargements fall back to bilinear.
QImage areaResize(const QImage& picture, QSize size);

// The same resampling written into `into`, for callers that resample every frame: when `into`
// already has `size` and pictureFormat and shares its pixels with no other QImage, they are
// overwritten in place; otherwise `into` is replaced by a new picture. Nothing to resample (or no
// memory) makes `into` null. `into` must not hold the pixels of `picture`.
void areaResize(const QImage& picture, QSize size, QImage& into);

// How a reduction filters: by Lanczos as lanczosResize does, with fewer lobes (crisp), or by
// halvings by area averaging while the picture stays at least twice the size needed, then one
// bilinear pass (softer, and the work of about one halving).
enum class ReductionFilter { lanczos, halvings };

// The part `region` of `picture` scaled by `scale` (region in the scaled picture's pixels moved
// by `phase`, a fraction of a pixel each side: pixel (x, y) covers the scaled picture from
// (x + phase.x, y + phase.y); the region may reach past the picture: what lies outside is
// transparent), written into `into` (made region-sized,
// reusing its memory when it can). Past the picture's edges its edge pixels carry on for the
// filter's reach. A reduction is filtered by `filter` (lanczos in one pass,
// detail::lanczosReducePart, keeping fine detail crisp); an enlargement is one bilinear pass.
void scaledPart(const QImage& picture, double scale, const QRect& region, QImage& into, QPointF phase = {},
                ReductionFilter filter = ReductionFilter::lanczos);

// The same with widths scaled by `scaleX` and heights by `scaleY`, reductions filtered by halvings.
void scaledPart(const QImage& picture, double scaleX, double scaleY, const QRect& region, QImage& into);

struct Yuv420View;

// The same Lanczos reduction (0 < scale < 1) of the picture that the 4:2:0 `planes` hold, made
// from the planes without converting the whole picture first.
void scaledPart(const Yuv420View& planes, double scale, const QRect& region, QImage& into,
                QPointF phase = {});

namespace detail {

// areaResize through the library alone, without the vectorised enlargements by 2 and 4 that
// reproduce it.
QImage libraryAreaResize(const QImage& picture, QSize size);

} // namespace detail

} // namespace nembor::image
