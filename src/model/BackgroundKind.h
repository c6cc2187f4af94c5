#pragma once

// What the project's background shows. The project style stores it as its "backgroundKind".

#include "platform/core/Json.h"

namespace nembor {

enum class BackgroundKind {
    gradient,  // a preset of BackgroundGradient
    color,     // the style's solid colour
    wallpaper, // the picture the style names
};

constexpr auto jsonCases(std::type_identity<BackgroundKind>) {
    return std::array{JsonCase<BackgroundKind>{BackgroundKind::gradient, "gradient"},
                      JsonCase<BackgroundKind>{BackgroundKind::color, "color"},
                      JsonCase<BackgroundKind>{BackgroundKind::wallpaper, "wallpaper"}};
}

} // namespace nembor
