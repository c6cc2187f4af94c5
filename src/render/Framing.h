#pragma once

// The reframing of a vertical or square output: how much the screen is enlarged and the crop
// path it follows. A plain value.

#include "render/FramePath.h"

#include <optional>

namespace nembor {

struct Framing {
    double baseScale = 1;     // enlargement of the fitted screen
    FramePath follow;         // crop centres, with the visible fraction of the enlarged screen
    bool followsZoom = false; // the zooms apply on top of the reframing

    bool operator==(const Framing&) const = default;

    // The enlargement that makes the fitted screen (height screenHeight) fill 55 % of a tall
    // canvas's height or 80 % of a near-square one's, at most 2.6. Nothing for wide canvases, or
    // when the screen already fills that much.
    static std::optional<double> automaticScale(double screenHeight, double canvasWidth,
                                                double canvasHeight) {
        const double aspect = canvasHeight > 1 ? canvasWidth / canvasHeight : canvasWidth;
        if (aspect < 1.2 && screenHeight > 0) {
            const double target = canvasHeight * (aspect < 0.8 ? 0.55 : 0.8) / screenHeight;
            if (target > 1.05) return std::min(target, 2.6);
        }
        return std::nullopt;
    }
};

} // namespace nembor
