// The player's composition across edits, the two playheads, seeks and play/pause.

#include "EditorFixture.h"

#include "editor/MediaPreviewPlayer.h"

#include <atomic>

namespace nembor::test {
namespace {

using EditorPlaybackTest = EditorTest;

TEST_F(EditorPlaybackTest, TheFirstCompositionReachesThePlayerAtThePreviewSize) {
    open(false);
    EXPECT_FALSE(model->appliedEdits());
    // Before it arrives the observer changes nothing.
    player->tick(3);
    EXPECT_EQ(model->outputTime(), 0);
    EXPECT_EQ(model->currentTime(), 0);

    waitForComposition();
    ASSERT_TRUE(player->item);
    EXPECT_EQ(player->replaced, 1);
    EXPECT_EQ(player->item->renderSize, QSize(1600, 900));
    EXPECT_EQ(model->appliedEdits(), model->plan().edits);
    EXPECT_DOUBLE_EQ(model->outputDuration(), 10);
    player->tick(3);
    EXPECT_EQ(model->outputTime(), 3);
    EXPECT_EQ(model->currentTime(), 3);
}

TEST_F(EditorPlaybackTest, ACutBeforeAPausedPlayheadKeepsTheSameSourceMoment) {
    open();
    model->seek(6);
    EXPECT_EQ(model->outputTime(), 6);
    model->setTrim(2, std::nullopt);
    waitForComposition();
    EXPECT_EQ(player->replaced, 2);
    EXPECT_DOUBLE_EQ(model->currentTime(), 6);
    EXPECT_DOUBLE_EQ(model->outputTime(), 4);
    EXPECT_DOUBLE_EQ(player->time, 4);
    EXPECT_DOUBLE_EQ(model->outputDuration(), 8);
    EXPECT_EQ(player->playRate, 0);
}

TEST_F(EditorPlaybackTest, ALookChangeRefreshesTheItemAndATimelineChangeReplacesIt) {
    open();
    model->seek(5);
    const int seeks = player->seeks;

    model->changeStyle([](ProjectStyle& s) { s.color = RGBA{1, 0, 0, 1}; });
    model->changeStyle([](ProjectStyle& s) { s.padding = 0.2; });
    waitForComposition();
    EXPECT_EQ(player->replaced, 1);
    EXPECT_GE(player->refreshed, 1);
    EXPECT_EQ(player->item->instructions.front().plan->style.padding, 0.2);
    EXPECT_GT(player->seeks, seeks); // the still frame drawn again
    EXPECT_DOUBLE_EQ(player->time, 5);

    // Playing: refreshed without a seek, no jump.
    player->play();
    const int seeksWhilePlaying = player->seeks;
    model->changeStyle([](ProjectStyle& s) { s.padding = 0.3; });
    waitForComposition();
    EXPECT_EQ(player->replaced, 1);
    EXPECT_EQ(player->seeks, seeksWhilePlaying);

    // A speed change replaces the item and playback goes on.
    model->seek(5);
    model->selectSegment(5);
    model->setSelectedSegmentSpeed(2);
    waitForComposition();
    EXPECT_EQ(player->replaced, 2);
    EXPECT_EQ(player->playRate, 1);
    EXPECT_DOUBLE_EQ(model->currentTime(), 5);
    EXPECT_DOUBLE_EQ(model->outputTime(), 2.5);
}

TEST_F(EditorPlaybackTest, OnlyTheNewestOfQuickChangesReachesThePlayer) {
    open();
    model->setTrim(1, std::nullopt);
    model->setTrim(3, std::nullopt);
    waitForComposition();
    EXPECT_EQ(player->replaced, 2);
    EXPECT_EQ(player->item->duration, MediaTime::fromSeconds(7));
    EXPECT_DOUBLE_EQ(model->outputDuration(), 7);
}

TEST_F(EditorPlaybackTest, ACompositionThatCannotBeBuiltLeavesTheItemInPlace) {
    auto failing = std::make_shared<std::atomic<bool>>(false);
    maker = [failing](const QString& recording, std::shared_ptr<const RenderPlan> plan,
                      QSize size) -> std::expected<Composition, CompositionError> {
        if (*failing)
            return std::unexpected(CompositionError{1, QStringLiteral("The recording has no video.")});
        return CompositionBuilder::makeComposition(recording, std::move(plan), size);
    };
    open();
    const auto item = player->item;
    *failing = true;
    model->setTrim(2, std::nullopt);
    waitForCompositionWork();
    EXPECT_EQ(player->item, item);
    EXPECT_NE(model->appliedEdits(), model->plan().edits);
    EXPECT_DOUBLE_EQ(model->outputDuration(), 10);

    // The next change tries again.
    *failing = false;
    model->setTrim(3, std::nullopt);
    waitForComposition();
    EXPECT_EQ(player->replaced, 2);
    EXPECT_DOUBLE_EQ(model->outputDuration(), 7);
}

TEST_F(EditorPlaybackTest, SeeksAreClampedAndFollowTheEditMap) {
    ProjectStyle style;
    style.outro.isOn = true;
    style.outro.length = 2;
    style.edits.splits = {3, 5};
    style.edits.removed = {3};
    writeFile(PackageLayout::styleFile, *encodeStyleJson(style, JsonForm::package));
    open();

    model->seek(-4);
    EXPECT_EQ(model->currentTime(), 0);
    EXPECT_EQ(model->outputTime(), 0);

    model->seek(100); // the end of the output before the outro card
    EXPECT_DOUBLE_EQ(model->outputTime(), 8);
    EXPECT_DOUBLE_EQ(model->outputDuration(), 10);

    model->seek(4); // inside the left-out 3–5: at the cut, showing the end of the removed part
    EXPECT_DOUBLE_EQ(model->outputTime(), 3);
    EXPECT_DOUBLE_EQ(model->currentTime(), 5);

    model->seekOutput(50);
    EXPECT_DOUBLE_EQ(model->outputTime(), 10);
}

TEST_F(EditorPlaybackTest, PlayNearTheEndStartsOverOnlyWithinTheLastFrames) {
    open();
    for (const auto& [before, restarts] : {std::pair{0.03, true}, std::pair{0.1, false}}) {
        player->pause();
        model->seekOutput(10 - before);
        model->togglePlayback();
        EXPECT_EQ(player->playRate, 1);
        EXPECT_EQ(model->outputTime() == 0, restarts) << before;
        EXPECT_TRUE(model->isPlaying());
    }
    model->togglePlayback();
    EXPECT_EQ(player->playRate, 0);
    EXPECT_FALSE(model->isPlaying());
}

TEST_F(EditorPlaybackTest, ShowingANewIntroWaitsForItsComposition) {
    open();
    ProjectStyle style = model->style();
    style.intro.isOn = true;
    style.intro.length = 4;
    model->setStyle(style);
    model->showCard(false);
    EXPECT_EQ(model->outputTime(), 0); // the player still holds the old timeline
    waitForComposition();
    EXPECT_DOUBLE_EQ(model->outputTime(), 1.6);
    EXPECT_TRUE(model->playheadIsInCard(false));
    EXPECT_FALSE(model->playheadIsInCard(true));

    // Now the timeline is in the player: at once. A short intro shows three quarters in.
    model->changeStyle([](ProjectStyle& s) { s.intro.length = 1; });
    waitForComposition();
    model->showCard(false);
    EXPECT_DOUBLE_EQ(model->outputTime(), 0.75);

    // No outro: only pauses.
    player->play();
    const double before = model->outputTime();
    model->showCard(true);
    EXPECT_EQ(player->playRate, 0);
    EXPECT_EQ(model->outputTime(), before);
}

TEST_F(EditorPlaybackTest, DrivesTheMediaPlayer) {
    auto nanoseconds = std::make_shared<std::int64_t>(0);
    Player::Options options;
    options.clock = [nanoseconds] { return *nanoseconds; };
    options.useAudioDevice = false;
    options.tick = std::chrono::milliseconds(0);
    auto media = std::make_shared<Player>(options);
    otherPlayer = std::make_shared<MediaPreviewPlayer>(media);
    const auto runFor = [&](double seconds) {
        *nanoseconds += std::int64_t(seconds * 1e9);
        media->update();
    };

    open();
    ASSERT_TRUE(media->item());
    EXPECT_DOUBLE_EQ(media->duration(), 10);
    model->seek(6);
    EXPECT_DOUBLE_EQ(media->currentTime(), 6);

    model->togglePlayback();
    EXPECT_TRUE(media->isPlaying());
    EXPECT_TRUE(model->isPlaying());
    runFor(0.5);
    EXPECT_NEAR(model->outputTime(), 6.5, 1e-6);
    EXPECT_NEAR(model->currentTime(), 6.5, 1e-6);

    // A cut before the playhead while playing: the same moment plays on, earlier in the output.
    model->setTrim(2, std::nullopt);
    waitForComposition();
    EXPECT_TRUE(media->isPlaying());
    EXPECT_DOUBLE_EQ(media->duration(), 8);
    EXPECT_NEAR(model->currentTime(), 6.5, 1e-6);
    EXPECT_NEAR(media->currentTime(), 4.5, 1e-6);

    // Playing to the end stops there.
    runFor(5);
    EXPECT_FALSE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->outputTime(), 8);
    model->togglePlayback(); // at the end: from the start again
    EXPECT_TRUE(model->isPlaying());
    EXPECT_NEAR(model->outputTime(), 0, 1e-6);
    model->togglePlayback();
    EXPECT_FALSE(media->isPlaying());
}

} // namespace
} // namespace nembor::test
