#include "composition/CompositionPlayerItem.h"

#include "composition/CompositionReader.h"
#include "platform/core/Logging.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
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

} // namespace

struct CompositionPlayerItem::State {
    Composition composition;
    std::shared_ptr<const RenderPlan> plan;
    std::shared_ptr<NemborCompositor> compositor;
    AudioMix::VariantSamples variants;
    std::optional<CompositionReader> reader; // used on the decoding thread only

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<MediaTime, FrameDone>> queue; // requests not started yet
    int inFlight = 0;                                  // frames handed to the compositor
    bool stopping = false;
    std::thread decoding;

    void decode() {
        for (;;) {
            std::pair<MediaTime, FrameDone> next;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) return;
                next = std::move(queue.front());
                queue.pop_front();
            }
            auto request = reader->request(next.first);
            if (!request) {
                qCWarning(logComposition) << "A preview frame could not be read:" << request.error().message;
                next.second(QImage());
                continue;
            }
            {
                std::lock_guard lock(mutex);
                ++inFlight;
            }
            compositor->startRequest(std::move(*request),
                                     [this, done = std::move(next.second)](NemborCompositor::Result result) {
                                         done(result ? std::move(*result) : QImage());
                                         std::lock_guard lock(mutex);
                                         --inFlight;
                                         changed.notify_all();
                                     });
        }
    }
};

CompositionPlayerItem::CompositionPlayerItem(std::unique_ptr<State> state) : state_(std::move(state)) {
    state_->decoding = std::thread([s = state_.get()] { s->decode(); });
}

CompositionPlayerItem::~CompositionPlayerItem() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
    }
    state_->changed.notify_all();
    state_->decoding.join();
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
    auto reader = CompositionReader::open(state->composition);
    if (!reader) return std::unexpected(reader.error());
    state->reader.emplace(std::move(*reader));
    return std::shared_ptr<CompositionPlayerItem>(new CompositionPlayerItem(std::move(state)));
}

const Composition& CompositionPlayerItem::composition() const {
    return state_->composition;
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
        state_->queue.emplace_back(time, std::move(done));
    }
    state_->changed.notify_all();
}

void CompositionPlayerItem::cancelPendingFrames() {
    std::lock_guard lock(state_->mutex);
    state_->queue.clear();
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
