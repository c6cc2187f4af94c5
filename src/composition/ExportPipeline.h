#pragma once

// What the movie and GIF exporters share: the request, the error, cancelling, the staged file and
// the frame pipeline.
//
// The frame pipeline: a decoding thread opens the source files' decoders, reads the source frames
// forward and starts one compositor request per output frame, at most a fixed number ahead; the
// compositor renders them on all cores, and each frame is converted there for the encoder when the
// exporter asks (a frame's conversion is as much work as its encoding); the exporter's thread
// takes the finished frames in time order and encodes them. Memory is bounded by the frames in
// flight, whatever the project's length: a few frames rendering or waiting to, holding their
// source pictures, and as many again finished, holding only their result; large frames (4K)
// render fewer at once (FrameBudget) and so have fewer in flight.
//
// The staged file: an export writes into the staging folder and moves its file onto the target
// only once it is complete, so a failed or cancelled export leaves no file behind and never touches
// a file already at the target until the new one replaces it.

#include "composition/AudioMix.h"
#include "composition/Composition.h"
#include "composition/CompositionReader.h"
#include "composition/NemborCompositor.h"
#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"
#include "platform/media/MediaError.h"
#include "platform/media/MovieWriter.h"
#include "render/RenderPlan.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace nembor {

struct ExportError {
    // `failed` carries the movie exporter's sentences; the GIF exporter reports the two file
    // errors, whose sentences are the usual ones for a file that could not be read or saved.
    enum class Kind { failed, cancelled, fileReadUnknown, fileWriteUnknown };
    Kind kind = Kind::failed;
    QString message; // the sentence for the user; "Export cancelled." for a cancel

    bool isCancelled() const { return kind == Kind::cancelled; }

    static ExportError cancelled();
    static ExportError fileReadUnknown();
    static ExportError fileWriteUnknown();
};

// What an export writes. Everything else is optional.
struct ExportRequest {
    Project project;
    PointerLog log;
    ProjectStyle style; // with versionOverride set for a shape other than the destination's
    QString packageFolder;
    int frameRate = 60;    // of a movie; a GIF always has its own
    QString target;        // the file to write
    QString stagingFolder; // where the file is made before it moves onto the target
    // The click, typing, voice and speech operations for the plan (none: no sounds).
    RenderPlan::SoundServices soundServices;
    // The click and typing sounds (AudioMix::readVariants); without them the exporter reads them
    // through the sound bank itself, which ties the export to the sound bank's thread.
    AudioMix::VariantSamples variants;
};

// Cancelling and the pipeline's width, shared by the exporters. cancel() may be called from any
// thread; once cancelled, an exporter stays cancelled (a cancel that comes before or between
// exports is honoured by the next one), so the owner makes a new exporter for each run.
class FrameExporter {
public:
    void cancel() { cancelled.store(true); }
    bool isCancelled() const { return cancelled.load(); }

    // The frames that render or wait to at most, ahead of the encoder; besides them, as many
    // finished frames as render threads may wait for the encoder.
    int framesInFlight() const { return inFlight; }

protected:
    // `threads` 0: one per core.
    explicit FrameExporter(int threads);

    // Runs an export on the calling thread; anything it throws (a picture that does not fit in
    // memory, ...) ends it with `failure` instead of ending the program.
    static std::expected<void, ExportError>
    guarded(const std::function<std::expected<void, ExportError>()>& run, const ExportError& failure);

    int renderThreads;
    int inFlight;
    std::atomic<bool> cancelled{false};
};

// A file made in the staging folder under a fresh name owned by this process
// (ProjectLibrary::newOwnedStagingFile: no other process clears it while this one runs, and the
// next clearing after this process has been killed removes it); removed when dropped unless it
// was moved into place.
class StagedFile {
public:
    StagedFile(const QString& stagingFolder, const QString& suffix);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const QString& path() const { return staged; }
    // Replaces the target with the file in one step (a rename; across file systems a copy beside
    // the target first). False, with the target untouched, when it cannot.
    bool moveInto(const QString& target);

    // True when the target's folder exists and takes new files: checked before an export starts,
    // so that an unwritable destination fails at once rather than after the whole render.
    static bool canWriteInto(const QString& target);

private:
    QString staged;
    bool moved = false;
};

// Renders every frame of a composition in time order. The pipeline owns its decoding thread and
// compositor; dropping it stops decoding and waits for the frames in flight. It starts working as
// it is made: the decoders open and the renderer sets itself up while the caller opens its writer.
class FramePipeline {
public:
    // What the render threads make of a rendered picture for the encoder; nothing when it fails.
    using Conversion = std::function<std::optional<EncoderPicture>(const QImage&)>;

    struct Rendered {
        NemborCompositor::Result picture; // a null picture once converted
        EncoderPicture converted;         // with a conversion: the picture for the encoder
    };

    struct Frame : Rendered {
        std::int64_t index = 0;
        MediaTime time;
    };

    // `composition` and `cancelled` must outlive the pipeline. The composition's decoders open on
    // the decoding thread; when one cannot, no frame comes and readError() tells why. With a
    // conversion, every frame rendered is converted on its render thread, and a frame that fails
    // to convert comes as an error. At most `inFlight` frames render or wait to (fewer for large
    // frames: queueFor), and up to `renderThreads` finished frames wait beside them.
    FramePipeline(const Composition& composition, int renderThreads, int inFlight,
                  const std::atomic<bool>& cancelled, Conversion conversion = {});
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The next frame in time order; nothing after the last one, once cancelled, or when a source
    // could not be opened or a source frame could not be read (readError() then tells why).
    std::optional<Frame> next();
    // Stops decoding and waits until every frame started has finished rendering.
    void stop();
    std::optional<MediaError> readError();

    // The frames that render or wait to for a render size: as many as render at once, plus one.
    static int queueFor(QSize renderSize, int renderThreads);

private:
    struct Item {
        std::int64_t index = 0;
        MediaTime time;
        std::future<Rendered> frame;
    };
    // Waits until another frame may start (false once stopped) and counts it as unfinished.
    bool waitForRoom();
    void push(Item item);
    // A frame's render (and conversion) has ended.
    void finished();
    void close(std::optional<MediaError> error);
    void decode();

    const Composition& composition;
    const std::atomic<bool>& cancelled;
    const Conversion conversion;
    NemborCompositor compositor;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable roomLeft;
    std::deque<Item> items;     // guarded by mutex, at most `capacity` + `finishedRoom`
    std::size_t unfinished = 0; // guarded by mutex: frames started and not yet rendered
    std::size_t capacity;       // frames rendering or waiting to, at most
    std::size_t finishedRoom;   // finished frames waiting for the encoder beside them, at most
    bool closed = false;
    bool stopped = false;
    std::optional<MediaError> error;
    std::thread decoding;
};

} // namespace nembor
