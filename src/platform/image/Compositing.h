#pragma once

// Putting premultiplied pictures together: source-over, addition and a cross-fade.
//
// Pure apart from `drawOver`, which draws into the picture it is given; any thread.

#include <QImage>
#include <QPoint>

namespace nembor::image {

// Draws `top` over `destination` (source-over) with its top-left corner at `at` (whole pixels),
// clipped to the destination.
void drawOver(QImage& destination, const QImage& top, QPoint at = {});

// `top` over `bottom` on a shared top-left grid, covering the larger width and height of the two.
QImage sourceOver(const QImage& top, const QImage& bottom);

// The channel-wise sum of two pictures on a shared top-left grid, saturated at full.
QImage addition(const QImage& a, const QImage& b);

// A cross-fade: `background` at amount 0, `input` at amount 1 (clamped to 0..1), on a shared
// top-left grid; a missing or smaller picture counts as transparent.
QImage mix(const QImage& input, const QImage& background, double amount);

} // namespace nembor::image
