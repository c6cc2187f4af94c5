#pragma once

// What one capture reads (a display or a window) and the pixel size its frames are taken at.
// Plain values; any thread.

#include "platform/capture/ScreenStream.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace nembor {

struct ContentFilter {
    ScreenStreamSource source;
    QSizeF contentSize;         // points
    double pointPixelScale = 1; // a point is a pixel here
};

// The pixel size an encoder takes for a captured area: at most 8192 × 4320 (only ever made
// smaller, keeping the aspect ratio), both sides even and at least 2.
inline QSizeF encodableSize(double width, double height) {
    double factor = 1;
    if (width > 1) factor = std::min(factor, 8192.0 / width);
    if (height > 1) factor = std::min(factor, 4320.0 / height);
    const auto even = [factor](double side) { return std::max(2.0, 2 * std::floor(side * factor / 2)); };
    return QSizeF(even(width), even(height));
}

} // namespace nembor
