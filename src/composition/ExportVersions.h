#pragma once

// Which versions an export makes (one file per output shape), the size of each version, and the
// file name suggested for a destination. Pure functions of their arguments; any thread may call
// them.

#include "model/ExportDestination.h"
#include "model/OutputPreset.h"
#include "model/FrameShape.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace nembor {

// The shape a destination is made for; custom takes the shape of its own output preset.
FrameShape destinationShape(ExportDestination destination, OutputPreset customOutput);

// The shapes to export, landscape, vertical, square in that order and each once: the chosen
// versions, or the destination's shape alone when none were chosen (absent or an empty list).
// Never empty.
std::vector<FrameShape> exportShapes(ExportDestination destination, OutputPreset customOutput,
                                     const std::optional<std::vector<FrameShape>>& versions);

// The preset of the version of one shape: the destination's own preset for the destination's
// shape, else the 1080 preset of that shape.
OutputPreset outputPreset(ExportDestination destination, OutputPreset customOutput, FrameShape shape);

// The suggested name, without extension, of an export of the project for the destination:
// the safe file name of the project name followed by the platform, as in "Demo (YouTube)"; a
// custom export takes its preset's size suffix instead. The whole name fits in
// kSafeFileNameMaxBytes (the project's part is cut). The name is not made unique.
QString fileName(const QString& projectName, ExportDestination destination, OutputPreset customOutput);

} // namespace nembor
