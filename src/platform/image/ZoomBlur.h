#pragma once

// Zoom blur: the picture streaked toward a centre, as if the camera zoomed in while the shutter
// was open.
//
// Pure; any thread.

#include <QImage>
#include <QPointF>

namespace nembor::image {

// Each pixel becomes the mean of the picture along the segment from it toward `center`
// (top-left, y-downward pixels) whose length is proportional to its distance from the centre and
// equals `amount` pixels at a distance of half the picture's longer side. The centre itself stays
// sharp. An amount of 0 or less leaves the picture as it is; lengths are capped just short of the
// whole distance to the centre.
QImage zoomBlur(const QImage& picture, QPointF center, double amount);

} // namespace nembor::image
