#pragma once

// Exports one project to one MP4 file: the composition of an export plan rendered frame by frame
// through the compositor at the size of an output preset, encoded as H.264 High or HEVC Main
// ("hvc1"), BT.709-tagged, laid out for fast start, with the project's chapters as a chapter
// track.
//
// The export runs the frame pipeline and the staged file of ExportPipeline.h: memory is bounded by
// the frames in flight, whatever the project's length, and a failed or cancelled export leaves no
// file behind and never touches a file already at the target until the new one replaces it.
//
// Threads: exportMovie() blocks its calling thread and calls the progress callback there. Unless
// the request carries the sound variants (AudioMix::readVariants, read where the sound bank may
// be used), it reads them through the sound bank when it starts, and then runs on the main thread.
// cancel() may be called from any thread; once cancelled, an exporter stays cancelled (a cancel
// that comes before or between exports is honoured by the next one), so the owner makes a new
// exporter for each run. One export at a time per exporter.

#include "composition/ExportPipeline.h"
#include "model/OutputPreset.h"
#include "model/VideoCodec.h"

#include <QSize>

#include <cstdint>
#include <expected>
#include <functional>

namespace nembor {

class VideoExporter : public FrameExporter {
public:
    using Progress = std::function<void(double)>;
    using Request = ExportRequest;

    struct Output {
        OutputPreset preset = OutputPreset::landscape1080;
        VideoCodec codec = VideoCodec::h264;
        bool operator==(const Output&) const = default;
    };

    // The preset and codec of a style: the version override decides the size; only the custom
    // destination honours the style's codec; every other destination is H.264.
    static Output output(const ProjectStyle& style);
    // Bits per second: the preset's base rate, raised above 60 fps by (min(f, 240) + 60) / 120,
    // and 6/10 of it (after truncating to tenths) for HEVC. Integer arithmetic.
    static std::int64_t bitRate(OutputPreset preset, VideoCodec codec, int frameRate);
    static std::int64_t baseBitRate(OutputPreset preset);

    // `threads` frames render at once (when 0, one for every two cores, at least two); one more
    // waits to render, and as many finished frames as render at once wait for the encoder. The encoder runs
    // on every core beside them: frames rendering on every core as well only took memory (about 120 MB at
    // 1080p without motion blur, 350 MB with it, on 8 cores) and time from it, and the export was no faster.
    explicit VideoExporter(int threads = 0) : FrameExporter(threads > 0 ? threads : defaultThreads()) {}

    // Runs the export; progress rises from 0 in steps of at least 0.005, stays at most 0.999
    // while frames move, and ends with exactly 1 once the file is in place.
    std::expected<void, ExportError> exportMovie(const Request& request, const Progress& progress);

private:
    static int defaultThreads();
    std::expected<void, ExportError> run(const Request& request, const Progress& progress);
};

} // namespace nembor
