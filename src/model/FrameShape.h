#pragma once

// The shape of an export version; allCases<FrameShape>() (model/EnumCases.h) lists its cases in
// order.

#include "platform/core/Json.h"

#include <QRectF>
#include <QString>
#include <QtGlobal>

namespace nembor {

enum class FrameShape { landscape, vertical, square };

constexpr auto jsonCases(std::type_identity<FrameShape>) {
    return std::array{
        //: Export: format choice
        JsonCase<FrameShape>{FrameShape::landscape, "landscape",
                             QT_TRANSLATE_NOOP("FrameShape", "Landscape 16:9")},
        //: Export: format choice
        JsonCase<FrameShape>{FrameShape::vertical, "vertical",
                             QT_TRANSLATE_NOOP("FrameShape", "Vertical 9:16")},
        //: Export: format choice
        JsonCase<FrameShape>{FrameShape::square, "square", QT_TRANSLATE_NOOP("FrameShape", "Square 1:1")}};
}

// The name shown where an export's shape is chosen.
inline QString title(FrameShape value) {
    return caseTitle(value, "FrameShape");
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
