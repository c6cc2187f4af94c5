#pragma once

// The white rounded-rectangle mask that rounded corners, camera bubbles, rims and spotlight holes
// are cut with.
//
// Pure; any thread.

#include <QImage>
#include <QRectF>
#include <QSize>

namespace nembor::image {

// A transparent canvas of `canvas` pixels holding a white, anti-aliased rounded rectangle `rect`
// (top-left, y-downward pixels; fractional edges give partial coverage) with corner radius
// `radius`: a negative radius is taken as 0 (square corners) and a radius above half the shorter
// side as that half. An empty or inverted rectangle leaves the canvas transparent.
QImage roundedRectMask(QSize canvas, const QRectF& rect, double radius);

// Keeps of the premultiplied `picture` only what lies inside the rounded rectangle `rect` (same
// terms as above), as laying roundedRectMask(picture.size(), rect, radius) over it with
// destination-in would, but masking only the bands along the edges and corners: the rows and
// columns the rectangle covers whole are left as they are.
void cutToRoundedRect(QImage& picture, const QRectF& rect, double radius);

} // namespace nembor::image
