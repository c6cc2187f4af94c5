#include "composition/CompositionBuilder.h"

#include "platform/media/MovieAsset.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace nembor {
namespace {

using Kind = CompositionTrack::Kind;

MediaTime ticks(double seconds) {
    return MediaTime{roundToTicks(seconds)};
}

bool isCut(const TransitionWindow& window) {
    return window.kind.kind == TransitionWindow::Kind::Case::cut;
}

// Builds one composition; the tracks are kept by index because the list grows.
class Builder {
public:
    Builder(const CompositionBuilder::Sources& given, const RenderPlan& renderPlan)
        : sources(given), plan(renderPlan), edits(renderPlan.edits), sourceEnd(ticks(given.videoEnd)) {}

    std::expected<Composition, CompositionError> run(QSize renderSize,
                                                     std::shared_ptr<const RenderPlan> shared) {
        composition.renderSize = renderSize;
        composition.frameRate = std::max(plan.frameRate, 1);
        video = addTrack(Kind::video, sources.recording, 0);
        for (int i = 0; i < sources.audioTracks; ++i)
            audio.push_back(addTrack(Kind::recordingAudio, sources.recording, i));
        if (sources.camera && sources.cameraDuration > 0) camera = addTrack(Kind::camera, *sources.camera, 0);

        if (!edits.ranges.empty()) {
            layIntro();
            for (const EditMap::Range& range : edits.ranges)
                if (auto laid = layRange(range); !laid) return std::unexpected(laid.error());
            layOutro();
        }
        layHeldFrames();
        composition.duration = cursor;
        makeInstructions(std::move(shared));
        return std::move(composition);
    }

private:
    std::size_t addTrack(Kind kind, const QString& file, int sourceTrack) {
        CompositionTrack track;
        track.id = int(composition.tracks.size()) + 1;
        track.kind = kind;
        track.file = file;
        track.sourceTrack = sourceTrack;
        composition.tracks.push_back(std::move(track));
        return composition.tracks.size() - 1;
    }
    CompositionTrack& at(std::size_t index) { return composition.tracks[index]; }

    // The latest time a frozen frame may start: one hold length before the source end, not before 0.
    MediaTime frozen(MediaTime wanted) const {
        return std::max(MediaTime{}, std::min(wanted, sourceEnd - CompositionBuilder::holdLength));
    }

    // One frame of the recording at `from`, stretched over `length` at the end of the track; an
    // empty piece when the recording has no frame to hold.
    void holdFrame(CompositionTrack& track, MediaTime from, MediaTime length) {
        if (length.value <= 0) return;
        const MediaTime start = track.end();
        if (sourceEnd.value <= 0) {
            track.insertEmpty(length);
            return;
        }
        track.insert(from, std::min(CompositionBuilder::holdLength, sourceEnd - from));
        track.scaleFrom(start, length);
    }

    void layIntro() {
        if (edits.intro <= 0) return;
        const MediaTime length = ticks(edits.intro);
        holdFrame(at(video), frozen(ticks(edits.ranges.front().start)), length);
        for (std::size_t track : audio)
            at(track).insertEmpty(length);
        cursor = length;
    }

    void layOutro() {
        if (edits.outro <= 0) return;
        const MediaTime length = ticks(edits.outro);
        holdFrame(at(video), frozen(ticks(edits.ranges.back().end) - CompositionBuilder::holdLength), length);
        cursor = cursor + length;
    }

    std::expected<void, CompositionError> layRange(const EditMap::Range& range) {
        const MediaTime from = ticks(range.start);
        const MediaTime sourceLength = ticks(range.end) - from;
        const MediaTime outputLength = ticks(range.outputLength);
        const bool scaled = outputLength != sourceLength;
        const double speed = range.outputLength > 0 ? (range.end - range.start) / range.outputLength : 0;
        const bool fast = range.outputLength > 0 && speed > 2.001;

        // The recording's picture: a range it does not hold fails the whole build.
        if (from.value < 0 || from >= sourceEnd || sourceLength.value <= 0) {
            //: An export or preview failed because an edit reaches past the end of the recording.
            return std::unexpected(CompositionError{
                3, QCoreApplication::translate("nembor::Composition", "The recording could not be read.")});
        }
        CompositionTrack& picture = at(video);
        picture.insert(from, sourceLength);
        if (scaled) picture.scaleFrom(cursor, outputLength);

        for (std::size_t index : audio) {
            CompositionTrack& track = at(index);
            if (fast) {
                track.insertEmpty(outputLength);
                continue;
            }
            track.insert(from, sourceLength);
            if (scaled) track.scaleFrom(cursor, outputLength);
        }
        if (camera) layCamera(range, sourceLength, outputLength, fast);
        cursor = cursor + outputLength;
        return {};
    }

    void layCamera(const EditMap::Range& range, MediaTime sourceLength, MediaTime outputLength, bool fast) {
        CompositionTrack& track = at(*camera);
        if (track.end() < cursor) track.insertEmpty(cursor - track.end());
        if (fast) {
            track.insertEmpty(outputLength);
            return;
        }
        const double lead = plan.cameraLead;
        const double a = std::max(range.start + lead, 0.0);
        const double b = std::min(range.end + lead, sources.cameraDuration);
        if (a < b) {
            const MediaTime leadIn = MediaTime::fromSeconds(a - (range.start + lead));
            if (leadIn.value > 0) track.insertEmpty(leadIn);
            const MediaTime cameraFrom = MediaTime::fromSeconds(a);
            const MediaTime cameraLength = MediaTime::fromSeconds(b) - cameraFrom;
            track.insert(cameraFrom, cameraLength);
            const MediaTime laid = std::max(leadIn, MediaTime{}) + std::max(cameraLength, MediaTime{});
            if (laid < sourceLength) track.insertEmpty(sourceLength - laid);
        } else {
            track.insertEmpty(sourceLength);
        }
        if (outputLength != sourceLength) track.scaleFrom(cursor, outputLength);
    }

    void layHeldFrames() {
        std::vector<const TransitionWindow*> cuts;
        for (const TransitionWindow& window : plan.transitions)
            if (isCut(window)) cuts.push_back(&window);
        if (cuts.empty()) return;
        held = addTrack(Kind::held, sources.recording, 0);
        for (const TransitionWindow* window : cuts) {
            const MediaTime start = ticks(window->start);
            const MediaTime length = ticks(window->start + window->length) - start;
            CompositionTrack& track = at(*held);
            if (track.end() > start || length.value <= 0) continue; // windows never overlap
            if (track.end() < start) track.insertEmpty(start - track.end());
            holdFrame(track, frozen(ticks(window->kind.frozenAt)), length);
        }
    }

    void makeInstructions(std::shared_ptr<const RenderPlan> shared) {
        const std::int64_t total = cursor.value;
        std::set<std::int64_t> bounds{0, total};
        std::vector<std::pair<std::int64_t, std::int64_t>> windows;
        for (const TransitionWindow& window : plan.transitions) {
            if (!isCut(window)) continue;
            const std::int64_t start = roundToTicks(window.start);
            const std::int64_t end = roundToTicks(window.start + window.length);
            windows.emplace_back(start, end);
            for (std::int64_t b : {start, end})
                if (b >= 0 && b <= total) bounds.insert(b);
        }
        const int sourceID = at(video).id;
        const std::optional<int> cameraID = camera ? std::optional(at(*camera).id) : std::nullopt;
        for (auto it = bounds.begin(); std::next(it) != bounds.end(); ++it) {
            const std::int64_t t0 = *it;
            const std::int64_t t1 = *std::next(it);
            NemborInstruction instruction;
            instruction.start = MediaTime{t0};
            instruction.end = MediaTime{t1};
            instruction.sourceTrackID = sourceID;
            instruction.cameraTrackID = cameraID;
            if (held && std::ranges::any_of(windows, [&](auto w) { return w.first <= t0 && w.second >= t1; }))
                instruction.heldTrackID = at(*held).id;
            instruction.plan = shared;
            composition.instructions.push_back(std::move(instruction));
        }
    }

    const CompositionBuilder::Sources& sources;
    const RenderPlan& plan;
    const EditMap& edits;
    const MediaTime sourceEnd;
    Composition composition;
    MediaTime cursor;
    std::size_t video = 0;
    std::vector<std::size_t> audio;
    std::optional<std::size_t> camera;
    std::optional<std::size_t> held;
};

} // namespace

std::expected<CompositionBuilder::Sources, CompositionError>
CompositionBuilder::openSources(const QString& recording, const RenderPlan& plan) {
    auto asset = MovieAsset::open(recording);
    if (!asset) return std::unexpected(CompositionError{1, asset.error().message});
    if (asset->videoTracks().empty())
        //: A preview or export failed because the recording holds no picture.
        return std::unexpected(CompositionError{
            1, QCoreApplication::translate("nembor::Composition", "The recording has no video.")});
    Sources sources;
    sources.recording = recording;
    const double trackLength = asset->videoTracks().front().duration;
    sources.videoEnd = trackLength > 0 ? trackLength : asset->duration();
    sources.audioTracks = int(asset->audioTracks().size());
    if (plan.cameraVideo && QFileInfo(*plan.cameraVideo).isFile()) {
        if (auto camera = MovieAsset::open(*plan.cameraVideo); camera && !camera->videoTracks().empty()) {
            const double length = camera->videoTracks().front().duration > 0
                                      ? camera->videoTracks().front().duration
                                      : camera->duration();
            if (length > 0) {
                sources.camera = *plan.cameraVideo;
                sources.cameraDuration = length;
            }
        }
    }
    return sources;
}

std::expected<Composition, CompositionError>
CompositionBuilder::build(const Sources& sources, std::shared_ptr<const RenderPlan> plan, QSize renderSize) {
    const RenderPlan& p = *plan;
    return Builder(sources, p).run(renderSize, std::move(plan));
}

std::expected<Composition, CompositionError>
CompositionBuilder::makeComposition(const QString& recording, std::shared_ptr<const RenderPlan> plan,
                                    QSize renderSize) {
    auto sources = openSources(recording, *plan);
    if (!sources) return std::unexpected(sources.error());
    return build(*sources, std::move(plan), renderSize);
}

} // namespace nembor
