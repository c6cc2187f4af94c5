#pragma once

// The pixel sizes an export can have.

#include "platform/core/Json.h"

#include <QSize>
#include <QSizeF>
#include <QString>

namespace nembor {

enum class OutputPreset { landscape1080, landscape4K, vertical1080, square1080 };

constexpr auto jsonCases(std::type_identity<OutputPreset>) {
    return std::array{JsonCase<OutputPreset>{OutputPreset::landscape1080, "landscape1080"},
                      JsonCase<OutputPreset>{OutputPreset::landscape4K, "landscape4K"},
                      JsonCase<OutputPreset>{OutputPreset::vertical1080, "vertical1080"},
                      JsonCase<OutputPreset>{OutputPreset::square1080, "square1080"}};
}

// Width × height in pixels: 1920 × 1080, 3840 × 2160, 1080 × 1920, 1080 × 1080.
QSize pixelSize(OutputPreset preset);

// The preset's size scaled so its longest side is at most limit pixels (never enlarged), each
// side rounded to an even number of pixels.
QSizeF fittedSize(OutputPreset preset, double limit);

// "1080p", "4K", "Vertical 9:16" or "Square 1:1", for the current locale.
QString label(OutputPreset preset);

} // namespace nembor
