#pragma once

// The shape of an export version. Header-only, so the project style can hold it without
// linking the renderer.

#include "platform/core/Json.h"

#include <QRectF>

namespace nembor {

enum class FrameShape { landscape, vertical, square };

constexpr auto jsonCases(std::type_identity<FrameShape>) {
    return std::array{JsonCase<FrameShape>{FrameShape::landscape, "landscape"},
                      JsonCase<FrameShape>{FrameShape::vertical, "vertical"},
                      JsonCase<FrameShape>{FrameShape::square, "square"}};
}

// The area of a W x H output frame that overlays keep inside, origin bottom-left, y upward:
// tall frames keep clear of the platforms' buttons and captions, square frames take a small
// inset, every other frame is used whole.
inline QRectF frameSafeArea(double width, double height) {
    if (height > 1.2 * width) return QRectF(0.055 * width, 0.22 * height, 0.835 * width, 0.665 * height);
    if (std::abs(width - height) <= 0.05 * width) {
        const double inset = 0.05 * width;
        return QRectF(inset, inset, width - 2 * inset, height - 2 * inset);
    }
    return QRectF(0, 0, width, height);
}

} // namespace nembor
