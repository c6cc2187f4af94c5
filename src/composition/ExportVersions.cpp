#include "composition/ExportVersions.h"

#include "model/SafeFileName.h"

#include <algorithm>

namespace nembor {

namespace {

FrameShape shapeOf(OutputPreset preset) {
    switch (preset) {
    case OutputPreset::landscape1080:
    case OutputPreset::landscape4K:
        return FrameShape::landscape;
    case OutputPreset::vertical1080:
        return FrameShape::vertical;
    case OutputPreset::square1080:
        return FrameShape::square;
    }
    return FrameShape::landscape;
}

} // namespace

FrameShape destinationShape(ExportDestination destination, OutputPreset customOutput) {
    return shapeOf(impliedPreset(destination, customOutput));
}

std::vector<FrameShape> exportShapes(ExportDestination destination, OutputPreset customOutput,
                                     const std::optional<std::vector<FrameShape>>& versions) {
    const FrameShape own = destinationShape(destination, customOutput);
    std::vector<FrameShape> shapes;
    for (const FrameShape shape : {FrameShape::landscape, FrameShape::vertical, FrameShape::square}) {
        const bool chosen = versions ? std::ranges::find(*versions, shape) != versions->end() : shape == own;
        if (chosen) shapes.push_back(shape);
    }
    if (shapes.empty()) shapes.push_back(own);
    return shapes;
}

OutputPreset outputPreset(ExportDestination destination, OutputPreset customOutput, FrameShape shape) {
    if (destinationShape(destination, customOutput) == shape) return impliedPreset(destination, customOutput);
    switch (shape) {
    case FrameShape::landscape:
        return OutputPreset::landscape1080;
    case FrameShape::vertical:
        return OutputPreset::vertical1080;
    case FrameShape::square:
        return OutputPreset::square1080;
    }
    return OutputPreset::landscape1080;
}

QString fileName(const QString& projectName, ExportDestination destination, OutputPreset customOutput) {
    // The platforms' names are the same in every language.
    switch (destination) {
    case ExportDestination::youtube:
        return withNameSuffix(safeFileName(projectName), QStringLiteral(" (YouTube)"));
    case ExportDestination::youtube4K:
        return withNameSuffix(safeFileName(projectName), QStringLiteral(" (YouTube 4K)"));
    case ExportDestination::shorts:
        return withNameSuffix(safeFileName(projectName), QStringLiteral(" (Shorts)"));
    case ExportDestination::linkedIn:
        return withNameSuffix(safeFileName(projectName), QStringLiteral(" (LinkedIn)"));
    case ExportDestination::x:
        return withNameSuffix(safeFileName(projectName), QStringLiteral(" (X)"));
    case ExportDestination::custom:
        return fileName(projectName, customOutput);
    }
    return safeFileName(projectName);
}

} // namespace nembor
