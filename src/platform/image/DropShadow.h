#pragma once

// Drop shadows cast by a picture's opaque parts.
//
// Pure; any thread.

#include <QColor>
#include <QImage>
#include <QPointF>

namespace nembor::image {

struct Shadow {
    QColor color = Qt::black; // its alpha is ignored; `opacity` sets the strength
    double opacity = 0.5;     // the shadow's alpha where the picture is opaque
    double sigma = 4;         // Gaussian blur, pixels
    QPointF offset{0, 2};     // top-left, y-downward pixels (positive y moves it down)
};

// The shadow alone: the picture's silhouette in the shadow's colour at alpha times `opacity`,
// moved by the offset (to sub-pixel precision) and blurred. The result covers the picture's
// extent grown by `grow` pixels on every side (pixel (grow, grow) lies over the picture's
// (0, 0)); parts of the shadow beyond that are cut off.
QImage dropShadow(const QImage& picture, const Shadow& shadow, int grow = 0);

// The picture over its shadow, on the picture's extent grown by `grow` pixels on every side.
QImage withDropShadow(const QImage& picture, const Shadow& shadow, int grow = 0);

} // namespace nembor::image
