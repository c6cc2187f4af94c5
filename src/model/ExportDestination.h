#pragma once

// Where an export is meant to go, with the size it implies and the platforms' limits.

#include "model/OutputPreset.h"
#include "platform/core/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace nembor {

enum class ExportDestination { youtube, youtube4K, shorts, linkedIn, x, custom };

constexpr auto jsonCases(std::type_identity<ExportDestination>) {
    return std::array{JsonCase<ExportDestination>{ExportDestination::youtube, "youtube"},
                      JsonCase<ExportDestination>{ExportDestination::youtube4K, "youtube4K"},
                      JsonCase<ExportDestination>{ExportDestination::shorts, "shorts"},
                      JsonCase<ExportDestination>{ExportDestination::linkedIn, "linkedIn"},
                      JsonCase<ExportDestination>{ExportDestination::x, "x"},
                      JsonCase<ExportDestination>{ExportDestination::custom, "custom"}};
}

// The longest video a platform takes, with the sentence that warns about it.
struct ExportDurationLimit {
    double seconds = 0;
    QString warning;
};

// The largest file a platform takes, in decimal bytes, with the sentence that warns about it.
struct ExportFileSizeLimit {
    std::int64_t bytes = 0;
    QString warning;
};

// The destination's name for the current locale; the platforms' own names stay as they are.
QString label(ExportDestination destination);

// Shorts 180 s, LinkedIn 900 s, X 140 s; nothing for the others.
std::optional<ExportDurationLimit> durationLimit(ExportDestination destination);

// LinkedIn 5,000,000,000 bytes, X 512,000,000 bytes; nothing for the others.
std::optional<ExportFileSizeLimit> fileSizeLimit(ExportDestination destination);

// The output preset the destination implies; custom takes the style's own output preset.
OutputPreset impliedPreset(ExportDestination destination, OutputPreset customOutput);

} // namespace nembor
