#include "composition/GifExporter.h"

#include "composition/CompositionBuilder.h"
#include "composition/VideoExporter.h"
#include "model/PackageLayout.h"
#include "platform/media/GifWriter.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace nembor {

QSize GifExporter::renderSize(OutputPreset preset) {
    const QSize full = pixelSize(preset);
    const double s = std::min(double(longestSide) / std::max(full.width(), full.height()), 1.0);
    // std::round takes halves away from zero.
    const auto side = [&](int length) { return std::max(int(std::round(length * s * 0.5)) * 2, 2); };
    return {side(full.width()), side(full.height())};
}

int GifExporter::frameDelay(std::int64_t index) {
    // Frame i ends at floor(100 (i + 1) / 12) hundredths.
    const auto end = [](std::int64_t frames) { return frames * 100 / frameRate; };
    return int(end(index + 1) - end(index));
}

std::int64_t GifExporter::frameEstimate(double duration) {
    return std::max<std::int64_t>(std::int64_t(std::ceil(duration * frameRate)), 1);
}

std::expected<void, ExportError> GifExporter::exportGIF(const Request& request, const Progress& progress) {
    return guarded([&] { return run(request, progress); }, ExportError::fileWriteUnknown());
}

std::expected<void, ExportError> GifExporter::run(const Request& request, const Progress& progress) {
    if (isCancelled()) return std::unexpected(ExportError::cancelled());
    // A destination that cannot take the file fails now, not after the whole render.
    if (!StagedFile::canWriteInto(request.target)) return std::unexpected(ExportError::fileWriteUnknown());

    auto plan = std::make_shared<const RenderPlan>(request.project, request.log, request.style,
                                                   request.packageFolder, RenderPlan::Purpose::exportFile,
                                                   frameRate, nullptr, request.soundServices);
    const QSize size = renderSize(VideoExporter::output(request.style).preset);
    const QString recording =
        QDir(request.packageFolder).filePath(QLatin1String(PackageLayout::recordingFile));
    auto composition = CompositionBuilder::makeComposition(recording, plan, size);
    if (!composition) {
        if (composition.error().message.isEmpty()) return std::unexpected(ExportError::fileReadUnknown());
        return std::unexpected(ExportError{ExportError::Kind::failed, composition.error().message});
    }
    if (isCancelled()) return std::unexpected(ExportError::cancelled());

    // The first frames decode and render while the writer opens; a recording that cannot be opened
    // ends the frames at once and fails below as a read error.
    FramePipeline frames(*composition, renderThreads, inFlight, cancelled);
    const std::int64_t expected = frameEstimate(plan->edits.duration);
    StagedFile staged(request.stagingFolder, QStringLiteral(".gif"));
    auto writer = GifWriter::create(staged.path(), size.width(), size.height());
    if (!writer) return std::unexpected(ExportError::fileWriteUnknown());

    std::int64_t written = 0;
    std::optional<ExportError> failure;
    while (!failure && !isCancelled()) {
        std::optional<FramePipeline::Frame> frame = frames.next();
        if (!frame) break;
        if (!frame->picture) {
            failure = ExportError::fileReadUnknown();
        } else if (!(*writer)->appendPicture(*frame->picture, frameDelay(written))) {
            failure = ExportError::fileWriteUnknown();
        } else if (++written % progressEvery == 0 && progress) {
            progress(std::min(double(written) / double(expected), progressCap));
        }
    }
    frames.stop();
    if (!failure && isCancelled()) failure = ExportError::cancelled();
    if (!failure) {
        if (auto readFailure = frames.readError())
            failure = ExportError{ExportError::Kind::failed, readFailure->message};
    }
    if (!failure && (written == 0 || !(*writer)->finish())) failure = ExportError::fileWriteUnknown();
    if (failure) {
        (*writer)->cancel();
        return std::unexpected(*failure);
    }
    writer->reset();
    if (isCancelled()) return std::unexpected(ExportError::cancelled());
    if (!staged.moveInto(request.target)) return std::unexpected(ExportError::fileWriteUnknown());
    if (progress) progress(1);
    return {};
}

} // namespace nembor
