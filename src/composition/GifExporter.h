#pragma once

// Exports one project to a looping animated GIF: the edited video without sound, rendered by the
// compositor at 12 frames per second and at a reduced size whose longest side is at most 960
// pixels, every frame with a palette of its own.
//
// GIF delays are whole hundredths of a second, so 1/12 s cannot be kept exactly: frames last 8, 8
// and 9 hundredths in turn, which makes every third frame end exactly on time (3 frames = 25/100 s)
// and the file as long as the video to within 1/100 s.
//
// The export runs the frame pipeline and the staged file of ExportPipeline.h, like the movie
// exporter: memory is bounded by the frames in flight, and a failed or cancelled export leaves no
// file behind and never touches a file already at the target until the new one replaces it.
//
// Threads: exportGIF() blocks its calling thread and calls the progress callback there. cancel()
// may be called from any thread; once cancelled, an exporter stays cancelled. One export at a time
// per exporter.

#include "composition/ExportPipeline.h"
#include "model/OutputPreset.h"

#include <QSize>

#include <cstdint>
#include <expected>
#include <functional>

namespace nembor {

class GifExporter : public FrameExporter {
public:
    using Progress = std::function<void(double)>;
    using Request = ExportRequest; // its frameRate is not read: a GIF always has 12 frames per second

    static constexpr int frameRate = 12;
    static constexpr int longestSide = 960;
    static constexpr double progressCap = 0.98; // while frames are written
    static constexpr int progressEvery = 4;     // frames between progress reports

    // The GIF's size for a preset: scaled so that the longest side is at most 960, both sides
    // even (halves rounded away from zero) and at least 2.
    static QSize renderSize(OutputPreset preset);
    // How long frame `index` (from 0) is shown, in 1/100 s: 8, 8, 9, 8, 8, 9, ...
    static int frameDelay(std::int64_t index);
    // The frames the export expects for an output of `duration` seconds: ceil(duration × 12), at
    // least 1.
    static std::int64_t frameEstimate(double duration);

    // `threads` frames render at once (one per core when 0); a couple more frames wait in flight.
    explicit GifExporter(int threads = 0) : FrameExporter(threads) {}

    // Runs the export. Progress is reported every 4 frames as frames written / frames expected,
    // at most 0.98, and ends with exactly 1 once the file is in place. Fails with the
    // composition's or the recording's sentence, ExportError::fileReadUnknown() when the
    // recording stops being readable, ExportError::fileWriteUnknown() when the file cannot be made
    // or no frame was written, and ExportError::cancelled() when cancelled.
    std::expected<void, ExportError> exportGIF(const Request& request, const Progress& progress);

private:
    std::expected<void, ExportError> run(const Request& request, const Progress& progress);
};

} // namespace nembor
