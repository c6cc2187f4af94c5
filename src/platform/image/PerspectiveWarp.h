#pragma once

// Perspective warp: a picture stretched so that its four corners land on four given points.
//
// Pure; any thread.

#include <QImage>
#include <QPointF>
#include <QRect>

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

} // namespace nembor::image
