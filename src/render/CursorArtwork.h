#pragma once

// One cursor picture: the recorded cursor of a shape, or the renderer's own arrow or click ring.

#include <QImage>
#include <QPointF>

namespace nembor {

struct CursorArtwork {
    QImage image;
    QPointF hotSpot;           // the pixel that sits on the pointer, origin at the bottom-left
    double pixelsPerPoint = 1; // image pixels per screen point
};

} // namespace nembor
