#include "composition/CompositionPlayerItem.h"

#include "composition/CompositionReader.h"
#include "platform/core/Logging.h"
#include "render/RenderPlan.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace nembor {
namespace {

// The mix from some output time onwards.
class MixStream : public PlayerAudioStream {
public:
    explicit MixStream(std::unique_ptr<AudioMix> audio) : mix(std::move(audio)) {}

    bool read(std::span<float> out) override {
        auto block = mix->read(std::int64_t(out.size()) / channels);
        if (!block) {
            qCWarning(logComposition) << "The preview's sound stops:" << block.error().message;
            return false;
        }
        std::ranges::copy(*block, out.begin());
        return true;
    }

private:
    std::unique_ptr<AudioMix> mix;
};

// Decoders passing from an item to the one that takes its place.
struct DecoderHandover {
    std::mutex mutex;
    std::condition_variable given;
    bool ready = false;
    CompositionReader::Decoders decoders;

    void give(CompositionReader::Decoders handed) {
        {
            std::lock_guard lock(mutex);
            decoders = std::move(handed);
            ready = true;
        }
        given.notify_all();
    }
};

// `composition` with each of its plans copied once and changed by `change`.
Composition withPlans(const Composition& composition, const std::function<void(RenderPlan&)>& change) {
    Composition changed = composition;
    std::map<const RenderPlan*, std::shared_ptr<const RenderPlan>> made;
    for (NemborInstruction& instruction : changed.instructions) {
        if (!instruction.plan) continue;
        auto& plan = made[instruction.plan.get()];
        if (!plan) {
            auto copy = std::make_shared<RenderPlan>(*instruction.plan);
            change(*copy);
            plan = std::move(copy);
        }
        instruction.plan = plan;
    }
    return changed;
}

// The composition read from the preview copies of its movies: the recording's copy may be reduced,
// so the plans draw it with as many pixels per recorded point as that size has. A draft is drawn
// at the picture's own size: it is there to be quick, and its copy holds no detail that drawing
// at the export's frame would keep.
Composition overCopies(const Composition& composition, const CompositionPlayerItem::PreviewCopies& copies) {
    Composition drafted = composition;
    double scale = 1;
    for (CompositionTrack& track : drafted.tracks) {
        using Kind = CompositionTrack::Kind;
        if (track.kind != Kind::video && track.kind != Kind::camera && track.kind != Kind::held) continue;
        const auto copy = copies.find(track.file);
        if (copy == copies.end() || track.sourceTrack != 0) continue; // a copy holds the first track
        track.file = copy->second.path;
        if (track.kind == Kind::video && copy->second.recordingSize.width() > 0)
            scale = double(copy->second.size.width()) / copy->second.recordingSize.width();
    }
    return withPlans(drafted, [scale](RenderPlan& plan) {
        plan.recordingScale *= scale;
        plan.previewAtExportSize = false;
    });
}

} // namespace

struct CompositionPlayerItem::State {
    Composition composition;
    std::shared_ptr<const RenderPlan> plan;
    std::shared_ptr<NemborCompositor> compositor;
    AudioMix::VariantSamples variants;
    std::optional<CompositionReader> reader; // used on the decoding thread only

    std::mutex mutex;
    std::condition_variable changed;
    QSize pictureSize; // guarded by mutex; empty: the composition's render size
    struct Asked {
        MediaTime time;
        FrameDone done;
        // Every core for a frame a draft stood in for: the seek has come to rest.
        CompositionReader::Cores cores = CompositionReader::Cores::asBefore;
    };
    std::deque<Asked> queue; // requests not started yet
    bool drafted = false;    // a draft was asked for since the last request
    int inFlight = 0;        // frames handed to the compositor
    bool stopping = false;
    // Counts the drafts asked for (and the stop): the frame being decoded stops when a newer
    // seek's draft stands in for it, as the player no longer wants it. Without drafts it is made
    // to the end: a seek that comes before it is done finds the decoder further on.
    std::atomic<std::uint64_t> overtaken{0};
    std::thread decoding;
    std::shared_ptr<DecoderHandover> takeFrom; // the decoders of the item this one succeeds
    std::shared_ptr<DecoderHandover> giveTo;   // guarded by mutex: where the decoders go on stopping

    // Drafts. Guarded by mutex:
    PreviewCopies copies;
    bool draftsFailed = false; // the copies could not be read
    std::optional<std::pair<MediaTime, FrameDone>> draftWaiting;
    int draftsInFlight = 0; // drafts handed to the compositor
    std::thread drafting;   // started with the first draft
    // On the drafting thread only: the composition over the copies and its reader.
    PreviewCopies draftCopies;
    std::optional<CompositionReader> draftReader;
    std::optional<Composition> draftComposition;

    // While the player plays, frames show for a frame's time each, several render at once, and
    // every one is drawn at the picture's own size: drawing still frames at the export's frame
    // and reducing them, as at rest, would hold several export-sized frames' pictures at once.
    std::atomic<bool> playing{false};
    std::once_flag playbackMade;
    std::optional<Composition> playback; // the composition's instructions drawn so, made once

    // The instruction to draw `instruction` (one of the composition's) with while playing.
    const NemborInstruction* forPlayback(const NemborInstruction* instruction) {
        std::call_once(playbackMade, [this] {
            playback = withPlans(composition, [](RenderPlan& made) { made.previewAtExportSize = false; });
        });
        const auto& all = composition.instructions;
        if (all.empty() || instruction < all.data() || instruction >= all.data() + all.size())
            return instruction;
        return &playback->instructions[std::size_t(instruction - all.data())];
    }

    // Hands the request to the compositor; the picture goes to `done`.
    void render(CompositorRequest request, FrameDone done, bool draft = false) {
        if (!draft && playing.load()) request.instruction = forPlayback(request.instruction);
        {
            std::lock_guard lock(mutex);
            ++inFlight;
            if (draft) ++draftsInFlight;
            if (!pictureSize.isEmpty()) request.renderSize = pictureSize;
        }
        compositor->startRequest(std::move(request),
                                 [this, draft, done = std::move(done)](NemborCompositor::Result result) {
                                     done(result ? std::move(*result) : QImage());
                                     std::lock_guard lock(mutex);
                                     --inFlight;
                                     if (draft) --draftsInFlight;
                                     changed.notify_all();
                                 });
    }

    void makeDrafts() {
        for (;;) {
            std::pair<MediaTime, FrameDone> next;
            PreviewCopies wanted;
            {
                std::unique_lock lock(mutex);
                // One draft renders at a time: while it does, newer seeks replace the one waiting,
                // so the compositor never works on drafts that a newer seek made useless.
                changed.wait(lock, [&] { return stopping || (draftWaiting && draftsInFlight == 0); });
                if (stopping) break;
                next = std::move(*draftWaiting);
                draftWaiting.reset();
                wanted = copies;
            }
            if (!draftReader || wanted != draftCopies) {
                draftReader.reset();
                draftComposition = overCopies(composition, wanted);
                draftCopies = wanted;
                auto opened = CompositionReader::open(*draftComposition);
                if (!opened) {
                    qCWarning(logComposition)
                        << "The preview copies cannot be read:" << opened.error().message;
                    std::lock_guard lock(mutex);
                    draftsFailed = copies == wanted;
                    continue; // the draft is dropped; the picture itself follows
                }
                draftReader.emplace(std::move(*opened));
            }
            auto request = draftReader->request(next.first);
            if (!request) {
                qCWarning(logComposition) << "A draft could not be read:" << request.error().message;
                continue;
            }
            render(std::move(*request), std::move(next.second), true);
        }
    }

    // Opens the reader from the decoders handed over; false (logged) when a track cannot be opened.
    bool openFromHandover() {
        CompositionReader::Decoders decoders;
        {
            std::unique_lock lock(takeFrom->mutex);
            takeFrom->given.wait(lock, [&] { return takeFrom->ready; });
            decoders = std::move(takeFrom->decoders);
        }
        takeFrom.reset();
        auto opened =
            CompositionReader::open(composition, std::move(decoders), CompositionReader::Reading::seeking);
        if (!opened) {
            qCWarning(logComposition) << "The preview's pictures cannot be read:" << opened.error().message;
            return false;
        }
        reader.emplace(std::move(*opened));
        return true;
    }

    void handOverDecoders() {
        std::shared_ptr<DecoderHandover> to;
        {
            std::lock_guard lock(mutex);
            to = std::move(giveTo);
        }
        if (to) to->give(reader ? reader->takeDecoders() : CompositionReader::Decoders{});
    }

    void decode() {
        if (takeFrom && !openFromHandover()) {
            // Without a reader every picture asked for is null.
            for (;;) {
                std::deque<Asked> failed;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stopping || !queue.empty(); });
                    if (stopping) break;
                    failed.swap(queue);
                }
                for (auto& request : failed)
                    request.done(QImage());
            }
            handOverDecoders();
            return;
        }
        for (;;) {
            Asked next;
            std::uint64_t asked = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) break;
                next = std::move(queue.front());
                queue.pop_front();
                asked = overtaken.load();
            }
            const auto cancelled = [this, asked] { return overtaken.load() != asked; };
            auto request = reader->request(next.time, cancelled, next.cores);
            if (cancelled()) continue; // dropped unanswered, as cancelPendingFrames allows
            if (!request) {
                qCWarning(logComposition) << "A preview frame could not be read:" << request.error().message;
                next.done(QImage());
                continue;
            }
            render(std::move(*request), std::move(next.done));
        }
        handOverDecoders();
    }
};

CompositionPlayerItem::CompositionPlayerItem(std::unique_ptr<State> state) : state_(std::move(state)) {
    state_->decoding = std::thread([s = state_.get()] { s->decode(); });
}

CompositionPlayerItem::~CompositionPlayerItem() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        ++state_->overtaken;
        state_->queue.clear();
        state_->draftWaiting.reset();
    }
    state_->changed.notify_all();
    state_->decoding.join();
    if (state_->drafting.joinable()) state_->drafting.join();
    // The requests name this composition's instructions: wait until the last one is done.
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->inFlight == 0; });
}

std::expected<std::shared_ptr<CompositionPlayerItem>, MediaError>
CompositionPlayerItem::create(Composition composition, std::shared_ptr<const RenderPlan> plan,
                              std::shared_ptr<NemborCompositor> compositor,
                              AudioMix::VariantSamples variants) {
    auto state = std::make_unique<State>();
    state->composition = std::move(composition);
    state->plan = std::move(plan);
    state->compositor = compositor ? std::move(compositor) : std::make_shared<NemborCompositor>();
    state->variants = std::move(variants);
    auto reader = CompositionReader::open(state->composition, CompositionReader::Reading::seeking);
    if (!reader) return std::unexpected(reader.error());
    state->reader.emplace(std::move(*reader));
    return std::shared_ptr<CompositionPlayerItem>(new CompositionPlayerItem(std::move(state)));
}

std::shared_ptr<CompositionPlayerItem>
CompositionPlayerItem::succeeding(CompositionPlayerItem& previous, Composition composition,
                                  std::shared_ptr<const RenderPlan> plan, AudioMix::VariantSamples variants) {
    auto handover = std::make_shared<DecoderHandover>();
    {
        std::lock_guard lock(previous.state_->mutex);
        if (previous.state_->stopping) {
            handover->ready = true; // already stopped or handed on: its decoders are gone
        } else {
            previous.state_->stopping = true;
            ++previous.state_->overtaken;
            previous.state_->queue.clear();
            previous.state_->draftWaiting.reset();
            previous.state_->giveTo = handover;
        }
    }
    PreviewCopies copies;
    {
        std::lock_guard lock(previous.state_->mutex);
        copies = previous.state_->copies;
    }
    previous.state_->changed.notify_all();
    auto state = std::make_unique<State>();
    state->composition = std::move(composition);
    state->plan = std::move(plan);
    state->compositor = previous.state_->compositor;
    state->variants = std::move(variants);
    state->takeFrom = std::move(handover);
    state->copies = std::move(copies);
    return std::shared_ptr<CompositionPlayerItem>(new CompositionPlayerItem(std::move(state)));
}

const Composition& CompositionPlayerItem::composition() const {
    return state_->composition;
}

void CompositionPlayerItem::setPictureSize(QSize size) {
    const QSize full = state_->composition.renderSize;
    QSize chosen;
    if (!size.isEmpty() && !full.isEmpty()) {
        const double wanted = double(size.width()) / size.height();
        const double own = double(full.width()) / full.height();
        chosen = std::abs(wanted - own) <= 0.02 * own ? size : full.scaled(size, Qt::KeepAspectRatio);
        if (chosen.width() > full.width() || chosen.height() > full.height()) chosen = full;
        chosen = chosen.expandedTo(QSize(2, 2));
        if (chosen == full) chosen = {};
    }
    std::lock_guard lock(state_->mutex);
    state_->pictureSize = chosen;
}

QSize CompositionPlayerItem::pictureSize() const {
    std::lock_guard lock(state_->mutex);
    return state_->pictureSize.isEmpty() ? state_->composition.renderSize : state_->pictureSize;
}

MediaTime CompositionPlayerItem::duration() const {
    return state_->composition.duration;
}

int CompositionPlayerItem::frameRate() const {
    return state_->composition.frameRate;
}

void CompositionPlayerItem::requestFrame(MediaTime time, FrameDone done) {
    {
        std::lock_guard lock(state_->mutex);
        using Cores = CompositionReader::Cores;
        state_->queue.push_back(
            {time, std::move(done), std::exchange(state_->drafted, false) ? Cores::every : Cores::asBefore});
    }
    state_->changed.notify_all();
}

void CompositionPlayerItem::cancelPendingFrames() {
    std::lock_guard lock(state_->mutex);
    state_->queue.clear();
    state_->draftWaiting.reset();
}

void CompositionPlayerItem::setPreviewCopies(PreviewCopies copies) {
    std::lock_guard lock(state_->mutex);
    state_->draftsFailed = false;
    state_->copies = std::move(copies);
}

bool CompositionPlayerItem::setPlaying(bool playing) {
    state_->playing.store(playing);
    return true;
}

bool CompositionPlayerItem::requestDraftFrame(MediaTime time, FrameDone done) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->copies.empty() || state_->draftsFailed || state_->stopping) return false;
        state_->draftWaiting.emplace(time, std::move(done)); // an older draft waiting is dropped
        state_->drafted = true;
        ++state_->overtaken;
        if (!state_->drafting.joinable())
            state_->drafting = std::thread([s = state_.get()] { s->makeDrafts(); });
    }
    state_->changed.notify_all();
    return true;
}

std::unique_ptr<PlayerAudioStream> CompositionPlayerItem::openAudio(MediaTime from) {
    if (!state_->plan) return nullptr;
    auto mix = AudioMix::open(state_->composition, *state_->plan, state_->variants);
    if (!mix) {
        qCWarning(logComposition) << "The preview plays without sound:" << mix.error().message;
        return nullptr;
    }
    if (!(*mix)->hasSound()) return nullptr;
    (*mix)->skip(std::clamp<std::int64_t>(from.value, 0, state_->composition.duration.value) *
                 (AudioMix::sampleRate / MediaTime::timescale));
    return std::make_unique<MixStream>(std::move(*mix));
}

} // namespace nembor
