#pragma once

// Perspective warp: a picture stretched so that its four corners land on four given points.
//
// Pure; any thread.

#include "platform/image/BilinearWarp.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nembor::image {

// Where the corners of a picture go, in the top-left, y-downward pixel space of the canvas.
// Corner means the outer corner of the corner pixel: the picture's top-left corner is (0, 0) and
// its bottom-right corner is (width, height).
struct Quad {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;
};

// The part `target` of a canvas on which the picture is drawn with its corners at `corners`,
// sampled bilinearly; pixel (0, 0) of the result is pixel target.topLeft() of the canvas.
// Outside the quad the result is transparent, and its edges are anti-aliased. A quad that is not
// a convex, non-degenerate four-sided shape draws nothing (a transparent result).
QImage perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target);

// The same warp written into `into`, which is reused when it already has the target's size and
// the toolkit's format (and made anew otherwise): for callers that keep a working picture between
// frames instead of mapping fresh memory for every one. `into` must not share its pixels with
// `picture`. An empty target leaves `into` null.
void perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target, QImage& into);

// `picture` drawn over `canvas` (source-over) through `toCanvas`, an affine or projective mapping
// of its pixel space onto the canvas's (both top-left, y downward, a pixel's corner at whole
// coordinates), in one bilinear pass, touching only the canvas pixels inside `target`. Past the
// picture's edges it is transparent, its edges anti-aliased. When `corners` has a positive radius,
// the rounded rectangle `corners.rect` (picture pixels) cuts the picture's corners in the same
// pass. `scratch` holds the warped pixels between the steps; it only grows, so that calls with
// targets of changing sizes keep using the same memory.
// Nothing is drawn when `toCanvas` cannot be inverted.
struct RoundedCorners {
    QRectF rect;
    double radius = 0;
};
void drawWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas, const QRect& target,
                const RoundedCorners& corners, std::vector<std::uint32_t>& scratch);

// `picture` resampled bilinearly through `toCanvas` (mapped as drawWarped maps it, transparent
// past its edges) into `canvas` (the toolkit's format), replacing its pixels, on every row y but
// for the columns [from, to) that skip(y) gives. False, drawing nothing, where the processor
// lacks the vectorised warp or `toCanvas` cannot be inverted: the caller draws another way.
bool replaceWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas,
                   const std::function<std::pair<int, int>(int)>& skip);

// `picture` mapped onto a canvas through `toCanvas` as drawWarped maps it, made ready once and
// then drawn a part at a time: for a picture laid at one place into a canvas band by band, whose
// every part gets the pixels the whole would. The picture's pixels must not change while it is
// drawn.
class WarpedPicture {
public:
    WarpedPicture() = default;
    // Drawn only inside `target` (canvas pixels), as drawWarped's target.
    WarpedPicture(const QImage& picture, const QTransform& toCanvas, const QRect& target,
                  const RoundedCorners& corners = {});

    const QRect& target() const { return target_; }

    // The part of the target inside `part` drawn over `canvas` (source-over) with the pixels
    // drawWarped(canvas, picture, toCanvas, target, corners, scratch) gives it.
    void draw(QImage& canvas, const QRect& part, std::vector<std::uint32_t>& scratch);

    // Rows top .. bottom − 1 of the target in `canvas` (the toolkit's format) replaced by the
    // picture, as replaceWarped replaces them, but for the columns [from, to) that skip(y) gives.
    // False, drawing nothing, where replaceWarped would return false.
    bool replace(QImage& canvas, int top, int bottom, const std::function<std::pair<int, int>(int)>& skip);

private:
    QImage source_;
    QTransform toCanvas_;
    QTransform back_; // canvas to picture pixels
    QRect target_;
    RoundedCorners corners_;
    bool invertible_ = false;
    std::optional<detail::RowWarp> warp_; // over the target's columns
};

} // namespace nembor::image
