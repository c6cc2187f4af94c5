#pragma once

// Boxes of an area that follows the picture content, in a frame's pixels and as fractions of it.

#include "model/BlurRegion.h"
#include "model/NormalizedBox.h"

#include <QRectF>

namespace nembor::test {

inline BlurFollow areaFollow(double anchorTime, const NormalizedBox& box) {
    BlurFollow f;
    f.target = BlurFollow::Target::area;
    f.anchor = BlurKeyframe::at(anchorTime, box);
    return f;
}

inline NormalizedBox fractions(const QRectF& pixels, double width, double height) {
    return NormalizedBox{pixels.x() / width, pixels.y() / height, pixels.width() / width,
                         pixels.height() / height};
}

inline QRectF pixelsOf(const NormalizedBox& b, double width, double height) {
    return QRectF(b.x * width, b.y * height, b.width * width, b.height * height);
}

} // namespace nembor::test
