#pragma once

// Exports one project to one MP4 file: the composition of an export plan rendered frame by frame
// through the compositor at the size of an output preset, encoded as H.264 High or HEVC Main
// ("hvc1"), BT.709-tagged, laid out for fast start, with the project's chapters as a chapter
// track.
//
// The export is a pipeline. A decoding thread reads the source frames forward and starts one
// compositor request per output frame, at most a fixed number ahead; the compositor renders them
// on all cores; the calling thread takes the finished frames in time order and encodes them. So
// memory is bounded by the frames in flight, whatever the project's length.
//
// The file is written into the staging folder and moved onto the target only once it is
// complete: a failed or cancelled export leaves no file behind and never touches a file already
// at the target until the new one replaces it.
//
// Threads: exportMovie() blocks its calling thread and calls the progress callback there. It
// reads the click and typing sound variants through the sound bank when it starts, so it runs
// where the sound bank may be used (the main thread) unless the request's plan has no sounds.
// cancel() may be called from any thread; once cancelled, an exporter stays cancelled (a cancel
// that comes before or between exports is honoured by the next one), so the owner makes a new
// exporter for each run. One export at a time per exporter.

#include "model/OutputPreset.h"
#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"
#include "model/VideoCodec.h"
#include "render/RenderPlan.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>

namespace nembor {

struct ExportError {
    enum class Kind { failed, cancelled };
    Kind kind = Kind::failed;
    QString message; // the sentence for the user; "Export cancelled." for a cancel

    bool isCancelled() const { return kind == Kind::cancelled; }
};

class VideoExporter {
public:
    using Progress = std::function<void(double)>;

    struct Output {
        OutputPreset preset = OutputPreset::landscape1080;
        VideoCodec codec = VideoCodec::h264;
        bool operator==(const Output&) const = default;
    };

    // What the export writes. Everything else is optional.
    struct Request {
        Project project;
        PointerLog log;
        ProjectStyle style; // with versionOverride set for a shape other than the destination's
        QString packageFolder;
        int frameRate = 60;
        QString target;        // the file to write
        QString stagingFolder; // where the file is made before it moves onto the target
        // The click, typing, voice and speech operations for the plan (none: no sounds).
        RenderPlan::SoundServices soundServices;
    };

    // The preset and codec of a style: the version override decides the size; only the custom
    // destination honours the style's codec; every other destination is H.264.
    static Output output(const ProjectStyle& style);
    // Bits per second: the preset's base rate, raised above 60 fps by (min(f, 240) + 60) / 120,
    // and 6/10 of it (after truncating to tenths) for HEVC. Integer arithmetic.
    static std::int64_t bitRate(OutputPreset preset, VideoCodec codec, int frameRate);
    static std::int64_t baseBitRate(OutputPreset preset);

    // How many frames are in flight between decoding and encoding (the compositor's threads
    // plus a few queued).
    explicit VideoExporter(int renderThreads = 0);

    // Runs the export; progress rises from 0 in steps of at least 0.005, stays at most 0.999
    // while frames move, and ends with exactly 1 once the file is in place.
    std::expected<void, ExportError> exportMovie(const Request& request, const Progress& progress);

    void cancel() { cancelled.store(true); }
    bool isCancelled() const { return cancelled.load(); }

    // The frames rendered ahead of the encoder at most.
    int framesInFlight() const { return inFlight; }

private:
    int renderThreads;
    int inFlight;
    std::atomic<bool> cancelled{false};
};

} // namespace nembor
