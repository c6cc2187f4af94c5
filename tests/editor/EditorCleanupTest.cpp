// The cleanup panel: its words, the proposals, listening once, previews and removals.

#include "EditorSpeechFixture.h"

namespace nembor::test {
namespace {

class EditorCleanupTest : public EditorSpeechTest {
protected:
    void SetUp() override {
        EditorSpeechTest::SetUp();
        // The pointer rests: no action keeps a pause.
        PointerLog log;
        log.samples = {{0, 0.5, 0.5}};
        writeFile(PackageLayout::pointerFile, log.encoded());
        defaults->setText(QStringLiteral("captionLanguage"), QStringLiteral("en-US"));
    }

    // "so um we", a pause of 3.2 s, then "start".
    static std::vector<CaptionWord> spoken() {
        return {word("so", 0.5, 0.8), word("um", 1.0, 1.3), word("we", 1.5, 1.8), word("start.", 5.0, 5.4)};
    }

    static std::vector<CleanupItem::Kind::Case> kinds(const std::vector<CleanupItem>& items) {
        std::vector<CleanupItem::Kind::Case> out;
        for (const CleanupItem& item : items)
            out.push_back(item.kind.type);
        return out;
    }
};

using Kind = CleanupItem::Kind::Case;

TEST_F(EditorCleanupTest, CaptionsGiveTheWordsAndTheThresholdFiltersAtOnce) {
    openWithSpeech();
    const std::vector<CaptionWord> words = spoken();
    model->changeStyle([&](ProjectStyle& s) {
        s.captions = {CaptionCue{QUuid::createUuid(), 0.5, 2.2, QStringLiteral("so um we"), std::nullopt},
                      CaptionCue{QUuid::createUuid(), 5.0, 5.8, QStringLiteral("start."), std::nullopt}};
        std::vector<CaptionCue::Word> first;
        for (int i = 0; i < 3; ++i)
            first.push_back(CaptionCue::Word::from(words[std::size_t(i)]));
        s.captions[0].words = first;
    });
    player->play();
    model->openCleanup();
    EXPECT_TRUE(model->showsCleanup());
    EXPECT_EQ(player->playRate, 0);
    EXPECT_TRUE(model->cleanupFromCaptions());
    EXPECT_FALSE(model->isListeningForCleanup());
    EXPECT_EQ(kinds(model->cleanupItems()), (std::vector<Kind>{Kind::filler, Kind::pause}));

    model->setCleanupThreshold(4);
    EXPECT_EQ(kinds(model->cleanupItems()), std::vector<Kind>{Kind::filler});
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("cleanupPauseThreshold"), 0), 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(speech.runs(), 0); // nothing listened to
}

TEST_F(EditorCleanupTest, RemovingAnItemIsOneStepWithTheCountInTheNote) {
    openWithSpeech();
    model->changeStyle([&](ProjectStyle& s) {
        s.captions = {CaptionCue{QUuid::createUuid(), 0.5, 1.8, QStringLiteral("so um we"), std::nullopt}};
        std::vector<CaptionCue::Word> kept;
        for (const CaptionWord& w : spoken())
            if (w.end < 2) kept.push_back(CaptionCue::Word::from(w));
        s.captions[0].words = kept;
    });
    clock->advance(5);
    const ProjectStyle before = model->style();
    const int steps = undo.undoCount();
    model->openCleanup();
    const std::vector<CleanupItem> items = model->cleanupItems();
    ASSERT_EQ(kinds(items), std::vector<Kind>{Kind::filler});

    model->removeCleanupItems({});
    EXPECT_EQ(undo.undoCount(), steps);
    model->removeCleanupItems(items);
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Remove Pauses and Filler Words"));
    EXPECT_EQ(model->style().captions[0].text, QStringLiteral("so we"));
    const auto removed = model->style().edits.removed;
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_TRUE(model->cleanupItems().empty());
    ASSERT_TRUE(statusNote->text());
    EXPECT_TRUE(statusNote->text()->startsWith(QStringLiteral("Removed 1 items. The video is 0:00.")))
        << statusNote->text()->toStdString();

    // The next edit, however soon, is a step of its own.
    model->changeStyle([](ProjectStyle& s) { s.showCaptions = !s.showCaptions; });
    EXPECT_EQ(undo.undoCount(), steps + 2);
    EXPECT_TRUE(undo.undoActionName().isEmpty());
    undo.undo();
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Remove Pauses and Filler Words"));
    EXPECT_EQ(model->style(), before);
}

TEST_F(EditorCleanupTest, AChapterInARemovedPauseStaysInTheVideoAtTheCut) {
    // The pause's cut ends at 8.68588 - 0.2 s, which the output timeline rounds up to the next
    // 1/600 s; the chapter inside the pause moves to that end and must stay a chapter of the video.
    openWithSpeech();
    const std::vector<CaptionWord> words{word("so", 0.5, 0.8), word("start.", 8.68588, 9.0)};
    model->changeStyle([&](ProjectStyle& s) {
        s.captions = {CaptionCue{QUuid::createUuid(), 0.5, 9.0, QStringLiteral("so start."), std::nullopt}};
        s.captions[0].words =
            std::vector<CaptionCue::Word>{CaptionCue::Word::from(words[0]), CaptionCue::Word::from(words[1])};
        s.chapters = {Chapter{QUuid::createUuid(), 0, QStringLiteral("Opening")},
                      Chapter{QUuid::createUuid(), 4, QStringLiteral("Paused")},
                      Chapter{QUuid::createUuid(), 9.5, QStringLiteral("Closing")}};
    });
    model->openCleanup();
    const std::vector<CleanupItem> items = model->cleanupItems();
    ASSERT_EQ(kinds(items), std::vector<Kind>{Kind::pause});
    ASSERT_NEAR(items[0].range.upper, 8.48588, 1e-9);
    model->removeCleanupItems(items);

    ASSERT_EQ(model->style().chapters.size(), 3u);
    EXPECT_DOUBLE_EQ(model->style().chapters[1].time, items[0].range.upper);
    const std::vector<Chapter> out = model->outputChapters();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].title, QStringLiteral("Paused"));
    EXPECT_NEAR(out[1].time, 1.0, 1e-9); // where the video goes on after the cut
    EXPECT_EQ(Chapter::descriptionText(out), QStringLiteral("0:00 Opening\n0:01 Paused\n0:02 Closing"));
}

TEST_F(EditorCleanupTest, ListeningHappensOnceUnlessClosedOrFailed) {
    openWithSpeech();
    model->openCleanup();
    EXPECT_TRUE(model->isListeningForCleanup());
    EXPECT_FALSE(model->cleanupFromCaptions());
    EXPECT_TRUE(model->cleanupItems().empty());
    ASSERT_TRUE(eventuallyHolds([&] { return speech.runs() == 1; }));

    model->closeCleanup(); // cancels the run
    EXPECT_FALSE(model->isListeningForCleanup());
    EXPECT_FALSE(model->showsCleanup());
    model->openCleanup();
    ASSERT_TRUE(eventuallyHolds([&] { return speech.runs() == 2; }));
    speech.release(2, std::unexpected(Transcriber::Error{Transcriber::Error::Kind::noAudio, {}}));
    ASSERT_TRUE(eventuallyHolds([&] { return !model->isListeningForCleanup(); }));
    EXPECT_EQ(model->cleanupError(), QStringLiteral("This recording has no audio to turn into captions."));
    EXPECT_FALSE(model->cleanupWords());

    model->closeCleanup();
    model->openCleanup(); // a failed run listens again
    EXPECT_FALSE(model->cleanupError());
    ASSERT_TRUE(eventuallyHolds([&] { return speech.runs() == 3; }));
    speech.release(3, spoken());
    ASSERT_TRUE(eventuallyHolds([&] { return !model->isListeningForCleanup(); }));
    EXPECT_EQ(model->cleanupWords(), spoken());
    EXPECT_EQ(kinds(model->cleanupItems()), (std::vector<Kind>{Kind::filler, Kind::pause}));

    model->closeCleanup();
    model->openCleanup(); // the words heard are kept
    EXPECT_FALSE(model->isListeningForCleanup());
    QCoreApplication::processEvents();
    EXPECT_EQ(speech.runs(), 3);
}

TEST_F(EditorCleanupTest, APreviewPlaysFromASecondBeforeToASecondAfter) {
    openWithSpeech();
    model->previewCleanupItem(0.3, 0.6); // at the very start: from 0
    EXPECT_EQ(model->outputTime(), 0);
    EXPECT_EQ(player->playRate, 1);
    clock->advance(1.5);
    EXPECT_EQ(player->playRate, 1);
    clock->advance(0.11);
    EXPECT_EQ(player->playRate, 0);

    model->seek(5);
    model->previewCleanupItem(4, 4.5);
    EXPECT_NEAR(model->outputTime(), 3, 1e-9);
    model->previewCleanupItem(8, 8.5); // replaces the first preview's stop
    EXPECT_NEAR(model->outputTime(), 7, 1e-9);
    clock->advance(2.4);
    EXPECT_EQ(player->playRate, 1);
    clock->advance(0.11);
    EXPECT_EQ(player->playRate, 0);
}

} // namespace
} // namespace nembor::test
