#include "editor/MediaPreviewPlayer.h"

#include "composition/CompositionPlayerItem.h"
#include "platform/core/Logging.h"

#include <QThread>

#include <algorithm>

namespace nembor {

MediaPreviewPlayer::MediaPreviewPlayer(std::shared_ptr<Player> player, QObject* parent)
    : PreviewPlayer(parent), player_(player ? std::move(player) : std::make_shared<Player>()),
      compositor_(std::make_shared<NemborCompositor>(
          std::min(renderThreads, std::max(QThread::idealThreadCount(), 1)))) {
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
    (*item)->setPictureSize(pictureSize_);
    return *item;
}

void MediaPreviewPlayer::setPictureSize(QSize size) {
    if (size == pictureSize_) return;
    pictureSize_ = size;
    auto item = std::dynamic_pointer_cast<CompositionPlayerItem>(player_->item());
    if (!item) return;
    const QSize before = item->pictureSize();
    item->setPictureSize(size);
    if (item->pictureSize() == before) return;
    // While playing, the next frames come at the new size; a still picture is made again. The
    // pictures kept for seeks back are of the old size.
    player_->forgetRecentFrames();
    if (!player_->isPlaying()) player_->refreshItem(player_->item());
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
    std::shared_ptr<PlayerItem> item;
    if (auto current = std::dynamic_pointer_cast<CompositionPlayerItem>(player_->item())) {
        // The new item takes over the current one's decoders: no file is opened here and the
        // frame under the playhead is not decoded again.
        AudioMix::VariantSamples variants = plan ? AudioMix::readVariants(*plan) : AudioMix::VariantSamples{};
        auto next =
            CompositionPlayerItem::succeeding(*current, *composition, std::move(plan), std::move(variants));
        next->setPictureSize(pictureSize_);
        item = std::move(next);
    } else {
        item = makeItem(*composition, std::move(plan));
    }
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
