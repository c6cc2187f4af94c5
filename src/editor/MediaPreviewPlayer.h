#pragma once

// The preview player of the editor over the media layer's Player: each composition becomes a
// player item whose pictures come from the compositor (one pool shared by every item of this
// player, so a refresh keeps it) and whose sound comes from the audio mix. The playhead is
// reported every 1/30 s; paused and ended both count as paused.
//
// Pictures render at the size the preview shows them at (setPictureSize), on at most four
// threads, so playing leaves the other cores to the rest of the desktop.
//
// Main thread only, like the Player it drives.

#include "composition/NemborCompositor.h"
#include "editor/PreviewPlayer.h"
#include "platform/media/Player.h"

#include <memory>

namespace nembor {

class MediaPreviewPlayer final : public PreviewPlayer {
    Q_OBJECT
public:
    // Drives `player`, or a player of its own with the default options.
    explicit MediaPreviewPlayer(std::shared_ptr<Player> player = {}, QObject* parent = nullptr);
    ~MediaPreviewPlayer() override;

    // The player a view shows (its frameChanged signal carries the pictures).
    Player& player() const { return *player_; }

    // Renders the pictures at `size` (device pixels) from now on; see
    // CompositionPlayerItem::setPictureSize. While paused, the picture on show is made again.
    void setPictureSize(QSize size);
    QSize pictureSize() const { return pictureSize_; }

    // Threads that render pictures at once.
    static constexpr int renderThreads = 4;

    bool hasItem() const override;
    bool replaceItem(std::shared_ptr<const Composition> composition,
                     std::shared_ptr<const RenderPlan> plan) override;
    bool refreshItem(std::shared_ptr<const Composition> composition,
                     std::shared_ptr<const RenderPlan> plan) override;
    double rate() const override;
    TimeControlStatus timeControlStatus() const override;
    void play() override;
    void pause() override;
    double currentTime() const override;
    void seek(MediaTime time, std::function<void(bool finished)> done) override;

private:
    std::shared_ptr<PlayerItem> makeItem(const Composition& composition,
                                         std::shared_ptr<const RenderPlan> plan);

    std::shared_ptr<Player> player_;
    std::shared_ptr<NemborCompositor> compositor_;
    int observer_ = 0;
    QSize pictureSize_;
};

} // namespace nembor
