#pragma once

// Where an element sits in the output frame: a column and a row. Text overlays, the camera
// bubble and the logo place themselves with these two enumerations; each is stored as its case name.

#include "platform/core/Json.h"

namespace nembor {

enum class TextHorizontal { leading, center, trailing };
enum class TextVertical { top, middle, bottom };

constexpr auto jsonCases(std::type_identity<TextHorizontal>) {
    return std::array{JsonCase<TextHorizontal>{TextHorizontal::leading, "leading"},
                      JsonCase<TextHorizontal>{TextHorizontal::center, "center"},
                      JsonCase<TextHorizontal>{TextHorizontal::trailing, "trailing"}};
}

constexpr auto jsonCases(std::type_identity<TextVertical>) {
    return std::array{JsonCase<TextVertical>{TextVertical::top, "top"},
                      JsonCase<TextVertical>{TextVertical::middle, "middle"},
                      JsonCase<TextVertical>{TextVertical::bottom, "bottom"}};
}

} // namespace nembor
