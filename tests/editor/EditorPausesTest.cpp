// Sound levels, Tighten Pauses, Speed Up Waiting and the status note.

#include "EditorSpeechFixture.h"

#include "editor/EditorTimeText.h"
#include "model/ProjectLibrary.h"
#include "render/RenderCache.h"

namespace nembor::test {
namespace {

class EditorPausesTest : public EditorSpeechTest {
protected:
    // Speech from 0 to 2 s and from 6 to 8 s of the 10 s recording, silence between; the pointer
    // rests from the start.
    void writeSpeechFixture() {
        AudioAnalysis analysis;
        for (int i = 0; i < 200; ++i) {
            const double t = i * AudioLevels::windowSeconds;
            analysis.mixed.levels.push_back((t < 2 || (t >= 6 && t < 8)) ? -20.f : -80.f);
        }
        ASSERT_TRUE(ProjectLibrary::writeAudioLevels(analysis, package));
        PointerLog log;
        log.samples = {{0, 0.5, 0.5}};
        writeFile(PackageLayout::pointerFile, log.encoded());
    }
};

TEST_F(EditorPausesTest, WaitSpeedsAndTimeTexts) {
    struct Wait {
        double length, speed;
    };
    for (const Wait w : {Wait{3, 2}, Wait{4, 2}, Wait{6, 3}, Wait{10, 8}, Wait{32, 16}, Wait{40, 16}})
        EXPECT_EQ(EditorModel::waitSpeed(w.length), w.speed) << w.length;
    EXPECT_EQ(editorTimeText(40 - 40.0 / 16), QStringLiteral("0:37.5"));
    EXPECT_EQ(editorTimeText(185.29), QStringLiteral("3:05.2"));
    EXPECT_EQ(editorTimeText(0.3), QStringLiteral("0:00.3"));
    EXPECT_EQ(editorTimeText(-4), QStringLiteral("0:00.0"));
}

TEST_F(EditorPausesTest, TighteningCutsTheLongPauseInOneStepAndRunsOnce) {
    writeSpeechFixture();
    openWithSpeech();
    player->play();
    model->tightenPauses();
    EXPECT_TRUE(model->isListening());
    EXPECT_EQ(player->playRate, 0);
    model->tightenPauses(); // ignored while the first runs
    model->speedUpWaiting();
    ASSERT_TRUE(eventuallyHolds([&] { return !model->isListening(); }));

    const std::vector<EditList::Segment> segments = model->style().edits.segments(recordingLength);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_TRUE(segments[1].isRemoved);
    EXPECT_GT(segments[1].start, 2.0);
    EXPECT_LT(segments[1].end, 6.0);
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(statusNote->text(), QStringLiteral("Cut 1 pause. The video is %1 shorter.")
                                      .arg(editorTimeText(segments[1].end - segments[1].start)));
    undo.undo();
    EXPECT_EQ(model->style().edits, EditList{});

    // The speech leaves no waiting of 4 s.
    model->speedUpWaiting();
    ASSERT_TRUE(eventuallyHolds([&] { return !model->isListening(); }));
    EXPECT_EQ(statusNote->text(),
              QStringLiteral("No waiting found: something happens at least every few seconds."));
}

TEST_F(EditorPausesTest, WithoutSoundThereAreNoPausesButWaitsStillCount) {
    writeSpeechFixture();
    openWithSpeech();
    model->cutLongPauses(std::nullopt);
    EXPECT_EQ(statusNote->text(),
              QStringLiteral("This recording has no sound, so there are no pauses to find."));
    EXPECT_EQ(undo.undoCount(), 0);

    // Only the pointer's first sample is activity: the rest of the recording is one wait.
    model->speedUpWaits(std::nullopt);
    const auto& speeds = model->style().edits.speeds;
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].speed, 8);
    EXPECT_EQ(undo.undoCount(), 1);
    ASSERT_TRUE(statusNote->text());
    EXPECT_TRUE(statusNote->text()->startsWith(QStringLiteral("Sped up 1 wait. The video is ")))
        << statusNote->text()->toStdString();
}

TEST_F(EditorPausesTest, MissingOrDamagedLevelsAreMeasuredAndStoredOnce) {
    writeFile("audio-levels.json", "{ damaged");
    openWithSpeech();
    std::optional<std::optional<AudioAnalysis>> loaded;
    model->loadAudioAnalysis([&](const std::optional<AudioAnalysis>& analysis) { loaded = analysis; });
    ASSERT_TRUE(eventuallyHolds([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    EXPECT_NEAR(double((*loaded)->mixed.levels.size()), 200, 2); // 10 s of 50 ms windows
    EXPECT_EQ(RenderCache::readAudioAnalysis(package), **loaded);

    // Loaded once: a later load answers at once, without reading the package.
    ASSERT_TRUE(QFile::remove(file("audio-levels.json")));
    bool answered = false;
    model->loadAudioAnalysis([&](const std::optional<AudioAnalysis>& analysis) {
        answered = true;
        EXPECT_EQ(analysis, **loaded);
    });
    EXPECT_TRUE(answered);
}

TEST_F(EditorPausesTest, ANewerNoteReplacesTheOlderAndStaysItsFullTime) {
    openWithSpeech();
    model->showNote(QStringLiteral("first"));
    clock->advance(2);
    model->showNote(QStringLiteral("second"));
    clock->advance(2);
    EXPECT_EQ(statusNote->text(), QStringLiteral("second"));
    clock->advance(1.01);
    EXPECT_FALSE(statusNote->text());
}

} // namespace
} // namespace nembor::test
