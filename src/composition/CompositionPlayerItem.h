#pragma once

// A composition as a player item: pictures through the video compositor, sound through the
// audio mix.
//
// Pictures: requests go to a decoding thread of the item's own, which reads the source frames
// with a CompositionReader (forward decoding while the requests move forward, one seek when they
// jump, the tracks of the frame then decoding at the same time) and hands each frame to the
// compositor's pool; the picture comes back on a pool thread. The first picture asked for after a
// draft (a seek that comes to rest, see Player::seek) is decoded with a thread for every
// processor, as the decoding from the key frame before it is most of its wait; other seeks
// (scrubbing without drafts, where each step seeks) and playing go on with the decoder in order,
// whose few threads start again quickly. A draft asked for also stops the picture being decoded,
// unanswered: the seek it was for is overtaken.
// Sound: every openAudio() opens a fresh AudioMix (on the calling thread, as the sound bank
// wants) and skips it to the asked time: nothing before it is mixed and its sources seek there,
// so a seek costs one open and memory stays that of a single mix.
//
// Pictures render at the composition's render size, or at the size a view shows them at
// (setPictureSize): a preview drawn at 940 × 530 is rendered at that size instead of being scaled
// down from a larger picture.
//
// Drafts: given seek-friendly copies of its movies (setPreviewCopies), the item makes drafts of
// pictures for seeks in progress from them, on a decoding thread of their own, so that a draft
// never waits for a picture being decoded from the movies themselves. Only the newest draft asked
// for waits. A copy of the recording at a reduced size is drawn as the recording would be: the
// plan's pixels per recorded point are scaled with it, so the cursor, callouts and hidden areas
// land where they do on the recording.
//
// The item holds the composition and its plan; it may be handed to a player on another thread.
// Destroying it waits for the frames being made.

#include "composition/AudioMix.h"
#include "composition/Composition.h"
#include "composition/NemborCompositor.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/media/PreviewCopy.h"

#include <expected>
#include <map>
#include <memory>

namespace nembor {

class CompositionPlayerItem : public PlayerItem {
public:
    // The item playing `composition`, built from `plan`. Frames render on `compositor` when given
    // (shared between items, so a refresh keeps its pool), else on one of the item's own. Fails
    // with the media layer's sentence when the composition's video tracks cannot be opened.
    static std::expected<std::shared_ptr<CompositionPlayerItem>, MediaError>
    create(Composition composition, std::shared_ptr<const RenderPlan> plan,
           std::shared_ptr<NemborCompositor> compositor = {}, AudioMix::VariantSamples variants = {});
    // The item that takes the place of `previous` (a composition of the same recording, made
    // anew): `previous` stops making pictures at once, and its decoders pass to the new item,
    // which opens the ones missing on its own decoding thread. Nothing is opened or decoded on the
    // calling thread, and a decoder taken over stands where it last read, so the picture under
    // the playhead is made again without decoding. A decoder that cannot be opened leaves the
    // pictures that need it null.
    static std::shared_ptr<CompositionPlayerItem> succeeding(CompositionPlayerItem& previous,
                                                             Composition composition,
                                                             std::shared_ptr<const RenderPlan> plan,
                                                             AudioMix::VariantSamples variants = {});
    ~CompositionPlayerItem() override;

    const Composition& composition() const;

    // Renders the pictures asked for from now on at `size` when it has the composition's aspect
    // ratio (within 2 %), else at the composition's aspect ratio fitted into `size`; never larger
    // than the composition's render size. An empty size goes back to the render size. Any thread.
    void setPictureSize(QSize size);
    // The size the next pictures render at.
    QSize pictureSize() const;

    // Seek-friendly copies of the composition's movies, by the movie's path; drafts come from them
    // from now on (none without). An item that succeeds this one keeps them. Any thread.
    using PreviewCopies = std::map<QString, PreviewCopy>;
    void setPreviewCopies(PreviewCopies copies);

    MediaTime duration() const override;
    int frameRate() const override;
    void requestFrame(MediaTime time, FrameDone done) override;
    void cancelPendingFrames() override;
    bool requestDraftFrame(MediaTime time, FrameDone done) override;
    // While playing, still frames are drawn at the picture's own size (see State::playing).
    bool setPlaying(bool playing) override;
    std::unique_ptr<PlayerAudioStream> openAudio(MediaTime from) override;

private:
    struct State;
    explicit CompositionPlayerItem(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
