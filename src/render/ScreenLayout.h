#pragma once

// Where the recording lies in the output canvas when not zoomed. A plain value.

#include <QRectF>
#include <QSizeF>

namespace nembor {

struct ScreenLayout {
    QSizeF canvas;  // the output frame, pixels
    QSizeF content; // the recording, pixels
    QRectF screen;  // the fitted recording in the canvas; origin bottom-left, y upward

    bool operator==(const ScreenLayout&) const = default;
};

} // namespace nembor
