#pragma once

// The mean colour of an area of a picture, as one premultiplied pixel.
//
// Pure; any thread.

#include <QImage>
#include <QRect>

namespace nembor::image {

// Premultiplied components, 0..1.
struct AverageColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

// The mean of the picture's pixels inside `area` (cut to the picture); all zero when nothing of
// the area lies on the picture.
AverageColor areaAverage(const QImage& picture, const QRect& area);

// The mean of the whole picture.
AverageColor areaAverage(const QImage& picture);

} // namespace nembor::image
