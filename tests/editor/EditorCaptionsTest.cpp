// Captions in the editor: runs and their numbers, cue edits and the SubRip file.

#include "EditorSpeechFixture.h"

#include <QDirIterator>

namespace nembor::test {
namespace {

using EditorCaptionsTest = EditorSpeechTest;

CaptionCue cue(double start, double end, const char* text) {
    return CaptionCue{QUuid::createUuid(), start, end, QString::fromUtf8(text), std::nullopt};
}

TEST_F(EditorCaptionsTest, ARunStoresItsCuesInOneUndoStep) {
    openWithSpeech();
    model->setCaptionLanguage(QStringLiteral("en-GB"));
    model->changeStyle([](ProjectStyle& s) { s.showCaptions = false; });
    clock->advance(5);
    const int steps = undo.undoCount();

    model->createCaptions();
    EXPECT_EQ(model->captionStage(), Transcriber::Stage::listening(0));
    model->createCaptions(); // a run is going on: nothing
    EXPECT_EQ(model->captionRun(), 1u);
    ASSERT_TRUE(eventuallyHolds([&] { return model->captionStage() == Transcriber::Stage::listening(0.5); }));
    EXPECT_EQ(speech.runs(), 1);
    // en-GB is served by the offered en-US.
    EXPECT_EQ(speech.locales, std::vector<QString>{QStringLiteral("en-US")});

    speech.release(1, std::vector<CaptionWord>{word("hello", 0.5, 0.9), word("there.", 1.0, 1.4)});
    ASSERT_TRUE(eventuallyHolds([&] { return !model->captionStage(); }));
    ASSERT_EQ(model->style().captions.size(), 1u);
    EXPECT_EQ(model->style().captions[0].text, QStringLiteral("hello there."));
    EXPECT_TRUE(model->style().showCaptions);
    EXPECT_FALSE(model->captionError());
    EXPECT_EQ(undo.undoCount(), steps + 1);

    undo.undo();
    EXPECT_TRUE(model->style().captions.empty());
    EXPECT_FALSE(model->style().showCaptions);

    // A second run does not ask for the languages again.
    model->createCaptions();
    speech.release(2, std::vector<CaptionWord>{word("again", 2, 2.5)});
    ASSERT_TRUE(eventuallyHolds([&] { return !model->captionStage(); }));
    EXPECT_EQ(speech.languageLookups.load(), 1);
}

TEST_F(EditorCaptionsTest, ACancelledRunWritesNothingAndItsStagesAreIgnored) {
    openWithSpeech();
    model->createCaptions();
    ASSERT_TRUE(eventuallyHolds([&] { return speech.runs() == 1; }));
    // The first run finishes late, with words, after the user cancelled and started again.
    speech.release(1, std::vector<CaptionWord>{word("stale", 0, 1)});
    model->cancelCaptions();
    EXPECT_FALSE(model->captionStage());
    model->createCaptions();
    EXPECT_EQ(model->captionRun(), 2u);
    ASSERT_TRUE(eventuallyHolds([&] { return speech.runs() == 2; }));
    QCoreApplication::processEvents();
    model->reportCaptionStage(Transcriber::Stage::listening(0.9), 1);
    EXPECT_NE(model->captionStage(), Transcriber::Stage::listening(0.9));
    EXPECT_TRUE(model->style().captions.empty());

    speech.release(2, std::vector<CaptionWord>{word("fresh", 3, 3.5)});
    ASSERT_TRUE(eventuallyHolds([&] { return !model->captionStage(); }));
    ASSERT_EQ(model->style().captions.size(), 1u);
    EXPECT_EQ(model->style().captions[0].text, QStringLiteral("fresh"));
}

TEST_F(EditorCaptionsTest, NoSpeechAndFailuresAreReported) {
    openWithSpeech();
    const CaptionCue old = cue(1, 2, "old");
    model->changeStyle([&](ProjectStyle& s) {
        s.captions = {old};
        s.showCaptions = false;
    });
    clock->advance(5);

    model->createCaptions();
    speech.release(1, std::vector<CaptionWord>{});
    ASSERT_TRUE(eventuallyHolds([&] { return !model->captionStage(); }));
    EXPECT_TRUE(model->style().captions.empty());
    EXPECT_TRUE(model->style().showCaptions);
    EXPECT_EQ(model->captionError(), QStringLiteral("No speech was found in this recording."));
    undo.undo();
    EXPECT_EQ(model->style().captions, std::vector<CaptionCue>{old});

    model->createCaptions();
    EXPECT_FALSE(model->captionError()); // cleared when a run starts
    speech.release(2, std::unexpected(Transcriber::Error{Transcriber::Error::Kind::noAudio, {}}));
    ASSERT_TRUE(eventuallyHolds([&] { return !model->captionStage(); }));
    EXPECT_EQ(model->captionError(), QStringLiteral("This recording has no audio to turn into captions."));
    EXPECT_EQ(model->style().captions, std::vector<CaptionCue>{old});
}

TEST_F(EditorCaptionsTest, TheLocaleFallsBackToTheChosenIdentifier) {
    openWithSpeech();
    model->setCaptionLanguage(QStringLiteral("fr-CA"));
    EXPECT_EQ(model->captionLocale(), QStringLiteral("fr-CA")); // nothing offered yet
    model->loadCaptionLanguages();
    EXPECT_EQ(model->captionLocale(), QStringLiteral("fr-CA")); // none of the offered matches
    model->setCaptionLanguage(QStringLiteral("de"));
    EXPECT_EQ(model->captionLocale(), QStringLiteral("de-DE"));
}

TEST_F(EditorCaptionsTest, CueEditsOfUnknownIdsChangeNothing) {
    openWithSpeech();
    CaptionCue first = cue(0, 1, "one");
    first.words = std::vector<CaptionCue::Word>{{QStringLiteral("one"), 0, 1, false}};
    const CaptionCue second = cue(1, 2, "two");
    model->changeStyle([&](ProjectStyle& s) { s.captions = {first, second}; });
    clock->advance(5);
    const int steps = undo.undoCount();

    model->removeCaptionCue(QUuid::createUuid());
    model->updateCaptionCue(cue(0, 1, "stranger"));
    EXPECT_EQ(undo.undoCount(), steps);
    EXPECT_EQ(model->style().captions, (std::vector<CaptionCue>{first, second}));

    CaptionCue typed = first;
    typed.text = QStringLiteral("won");
    model->updateCaptionCue(typed);
    typed.text = QStringLiteral("won!");
    clock->advance(0.5);
    model->updateCaptionCue(typed); // typing within 0.8 s: the same step
    EXPECT_EQ(model->style().captions[0], typed);
    EXPECT_EQ(undo.undoCount(), steps + 1);

    model->removeCaptionCue(second.id); // its own step, even right after typing
    EXPECT_EQ(model->style().captions, std::vector<CaptionCue>{typed});
    EXPECT_EQ(undo.undoCount(), steps + 2);
}

TEST_F(EditorCaptionsTest, TheSubRipFileGoesIntoTheExportFolderUnderAFreeName) {
    openWithSpeech();
    model->changeStyle([&](ProjectStyle& s) {
        s.captions = {cue(6, 7, "after the cut"), cue(0.5, 1.5, "first")};
        s.edits.splits = {2, 4};
        s.edits.removed = {2};
    });
    // No export folder and the panel cancelled: nothing is written.
    model->exportCaptions();
    EXPECT_EQ(panels, 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->exportedURL());

    const QString exports = folder.filePath(QStringLiteral("Exports"));
    panelAnswer = exports;
    model->exportCaptions();
    ASSERT_TRUE(eventuallyHolds([&] { return model->exportedURL().has_value(); }));
    const QString first = QDir(exports).filePath(QStringLiteral("Demo (YouTube).srt"));
    EXPECT_EQ(*model->exportedURL(), first);
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // In the edited video's time: the 2 s left out move the second cue 2 s earlier.
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("1\n00:00:00,500 --> 00:00:01,500\nfirst\n\n"
                             "2\n00:00:04,000 --> 00:00:05,000\nafter the cut\n"));

    // The folder is remembered; an export of no captions is a file without blocks.
    model->changeStyle([](ProjectStyle& s) { s.captions.clear(); });
    model->exportCaptions();
    EXPECT_EQ(panels, 2);
    const QString second = QDir(exports).filePath(QStringLiteral("Demo (YouTube) 2.srt"));
    ASSERT_TRUE(eventuallyHolds([&] { return model->exportedURL() == second; }));
    EXPECT_EQ(QFileInfo(second).size(), 0);
    EXPECT_TRUE(QDir(storage->stagingFolder()).isEmpty());
}

TEST_F(EditorCaptionsTest, AFailedMoveIsReportedAndLeavesNoStagedFile) {
    openWithSpeech();
    // A file where the export folder should be: the folder cannot be made.
    const QString blocked = folder.filePath(QStringLiteral("NotAFolder"));
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    panelAnswer = blocked;
    model->exportCaptions();
    ASSERT_TRUE(eventuallyHolds([&] { return model->exportError().has_value(); }));
    EXPECT_FALSE(model->exportedURL());
    EXPECT_TRUE(QDir(storage->stagingFolder()).isEmpty());
}

} // namespace
} // namespace nembor::test
