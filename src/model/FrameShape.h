#pragma once

// The shape of an export version; allCases<FrameShape>() (model/EnumCases.h) lists its cases in
// order.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QRectF>
#include <QString>

namespace nembor {

enum class FrameShape { landscape, vertical, square };

constexpr auto jsonCases(std::type_identity<FrameShape>) {
    return std::array{JsonCase<FrameShape>{FrameShape::landscape, "landscape"},
                      JsonCase<FrameShape>{FrameShape::vertical, "vertical"},
                      JsonCase<FrameShape>{FrameShape::square, "square"}};
}

// The name shown where an export's shape is chosen.
inline QString title(FrameShape shape) {
    switch (shape) {
    case FrameShape::landscape:
        //: Export: format choice
        return QCoreApplication::translate("FrameShape", "Landscape 16:9");
    case FrameShape::vertical:
        //: Export: format choice
        return QCoreApplication::translate("FrameShape", "Vertical 9:16");
    case FrameShape::square:
        //: Export: format choice
        return QCoreApplication::translate("FrameShape", "Square 1:1");
    }
    return {};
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
