#pragma once

// Pixellation: the picture as a grid of square blocks, each filled with the mean colour of the
// pixels it covers.
//
// Pure; any thread.

#include <QImage>
#include <QPointF>

namespace nembor::image {

// Blocks `blockSize` pixels wide and high (fractional sizes allowed; below 1 the picture stays as
// it is), the grid lined up so that a block corner lies at `anchor` (top-left, y-downward
// pixels). A pixel belongs to the block that holds its centre; blocks cut by the picture's edges
// average only the pixels inside.
QImage pixellate(const QImage& picture, double blockSize, QPointF anchor = {});

} // namespace nembor::image
