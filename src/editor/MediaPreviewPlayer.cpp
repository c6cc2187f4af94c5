#include "editor/MediaPreviewPlayer.h"

#include "composition/CompositionPlayerItem.h"
#include "platform/core/Logging.h"

namespace nembor {

MediaPreviewPlayer::MediaPreviewPlayer(std::shared_ptr<Player> player, QObject* parent)
    : PreviewPlayer(parent), player_(player ? std::move(player) : std::make_shared<Player>()),
      compositor_(std::make_shared<NemborCompositor>()) {
    observer_ =
        player_->addPeriodicTimeObserver(1.0 / 30, [this](double seconds) { Q_EMIT periodicTime(seconds); });
    connect(player_.get(), &Player::stateChanged, this,
            [this](Player::State) { Q_EMIT timeControlStatusChanged(timeControlStatus()); });
}

MediaPreviewPlayer::~MediaPreviewPlayer() {
    player_->removeTimeObserver(observer_);
}

std::shared_ptr<PlayerItem> MediaPreviewPlayer::makeItem(const Composition& composition,
                                                         std::shared_ptr<const RenderPlan> plan) {
    // The sound bank is read here, on the main thread; the item mixes on its own threads.
    AudioMix::VariantSamples variants = plan ? AudioMix::readVariants(*plan) : AudioMix::VariantSamples{};
    auto item = CompositionPlayerItem::create(composition, std::move(plan), compositor_, std::move(variants));
    if (!item) {
        qCWarning(logEditor) << "preview item not made:" << item.error().message;
        return nullptr;
    }
    return *item;
}

bool MediaPreviewPlayer::hasItem() const {
    return player_->item() != nullptr;
}

bool MediaPreviewPlayer::replaceItem(std::shared_ptr<const Composition> composition,
                                     std::shared_ptr<const RenderPlan> plan) {
    auto item = makeItem(*composition, std::move(plan));
    if (!item) return false;
    player_->replaceItem(std::move(item));
    return true;
}

bool MediaPreviewPlayer::refreshItem(std::shared_ptr<const Composition> composition,
                                     std::shared_ptr<const RenderPlan> plan) {
    auto item = makeItem(*composition, std::move(plan));
    if (!item) return false;
    player_->refreshItem(std::move(item));
    return true;
}

double MediaPreviewPlayer::rate() const {
    return player_->rate();
}

PreviewPlayer::TimeControlStatus MediaPreviewPlayer::timeControlStatus() const {
    return player_->isPlaying() ? TimeControlStatus::playing : TimeControlStatus::paused;
}

void MediaPreviewPlayer::play() {
    player_->play();
}

void MediaPreviewPlayer::pause() {
    player_->pause();
}

double MediaPreviewPlayer::currentTime() const {
    return player_->currentTime();
}

void MediaPreviewPlayer::seek(MediaTime time, std::function<void(bool)> done) {
    player_->seek(time, std::move(done));
}

} // namespace nembor
