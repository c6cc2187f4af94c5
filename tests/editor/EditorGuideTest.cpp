// The editor model's guide: the embedded guide model and its shared undo history, a step at the
// playhead, putting a cut part back, chapters, and steps from the recorded clicks.

#include "EditorFixture.h"

#include "guides/GuidePackage.h"
#include "support/PersonsFolder.h"

#include <QThreadPool>

namespace nembor::test {
namespace {

class EditorGuideTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        EditorModel::setSharedBeep([this] { ++beeps; });
        EditorModel::setSharedClipboardWriter([this](const QString& text) { clipboard = text; });
    }
    void TearDown() override {
        EditorModel::setSharedBeep({});
        EditorModel::setSharedClipboardWriter({});
        QThreadPool::globalInstance()->waitForDone();
        EditorTest::TearDown();
    }

    template <class Condition> bool waitFor(Condition condition) {
        const QDeadlineTimer deadline(30000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    static GuideStep stepAt(std::optional<double> time, const QString& title = {}) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.videoTime = time;
        step.title = title;
        return step;
    }

    int beeps = 0;
    QString clipboard;
};

TEST_F(EditorGuideTest, TheGuideSharesTheUndoHistoryAndClosesWithTheEditor) {
    EditorModel& editor = open();
    EXPECT_EQ(editor.guideModel(), nullptr);
    GuideEditorModel& guide = editor.ensureGuideModel();
    EXPECT_EQ(&editor.ensureGuideModel(), &guide);
    EXPECT_EQ(guide.guide().title, QStringLiteral("Demo"));
    EXPECT_EQ(guide.video(), static_cast<GuideVideoContext*>(&editor));
    EXPECT_EQ(guide.undoManager(), &undo);

    guide.changeGuide([](Guide& g) { g.title = QStringLiteral("A"); });
    clock->advance(0.2);
    editor.addChapter();
    clock->advance(0.3);
    guide.changeGuide([](Guide& g) { g.title = QStringLiteral("AB"); }); // not into the older step
    clock->advance(0.2);
    editor.updateChapter(editor.style().chapters.at(0).id, QStringLiteral("Intro")); // nor this one
    EXPECT_EQ(undo.undoCount(), 4);
    undo.undo();
    EXPECT_EQ(editor.style().chapters.at(0).title, QStringLiteral("Chapter 1"));
    undo.undo();
    EXPECT_EQ(guide.guide().title, QStringLiteral("A"));
    undo.undo();
    EXPECT_TRUE(editor.style().chapters.empty());
    undo.undo();
    EXPECT_EQ(guide.guide().title, QStringLiteral("Demo"));

    UndoManager other;
    editor.setUndoManager(&other);
    EXPECT_EQ(guide.undoManager(), &other);

    editor.close();
    EXPECT_TRUE(guide.isClosed());
    EXPECT_EQ(loadGuide(QDir(package).filePath(QStringLiteral("Guide"))).value().title,
              QStringLiteral("Demo"));
}

TEST_F(EditorGuideTest, APackageWithAGuideOpensItAtOnce) {
    ASSERT_TRUE(QDir().mkpath(QDir(package).filePath(QStringLiteral("Guide"))));
    EditorModel& editor = open(false);
    ASSERT_NE(editor.guideModel(), nullptr);
    EXPECT_EQ(editor.guideModel()->undoManager(), &undo);
}

// A project received from someone whose "Guide", style and levels are links to the person's own
// files: opening and closing it, with an edit made, reads and changes nothing of theirs, and the
// project opens without them, saying so.
TEST_F(EditorGuideTest, APackageLinkingToThePersonsFilesNeitherReadsNorChangesThem) {
    for (const bool withGuideFile : {false, true}) {
        SCOPED_TRACE(withGuideFile ? "with a guide file" : "without a guide file");
        PersonsFolder person;
        QImage holiday(80, 50, QImage::Format_RGB32);
        holiday.fill(Qt::red);
        person.add(QStringLiteral("Trip/Images/holiday.png"), QByteArray());
        ASSERT_TRUE(holiday.save(person.filePath(QStringLiteral("Trip/Images/holiday.png"))));
        person.add(QStringLiteral("Trip/Assets/letterhead.jpg"), "letterhead");
        person.add(QStringLiteral("Trip/keep.txt"), "keep");
        if (withGuideFile) {
            Guide theirs;
            theirs.id = QUuid::createUuid();
            theirs.version = 1;
            theirs.created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
            theirs.title = QStringLiteral("Trip");
            theirs.steps = {stepAt(std::nullopt, QStringLiteral("Beach"))};
            theirs.steps[0].image = QStringLiteral("holiday.png");
            person.add(QStringLiteral("Trip/guide.json"), *encodeGuide(theirs));
        }
        ProjectStyle style;
        style.padding = 0.31;
        person.add(QStringLiteral("style.json"), *encodeStyleJson(style, JsonForm::package));
        person.add(QStringLiteral("levels.json"), "{}");
        const QDir own(package);
        for (const char* name : {"Guide", "style.json", "audio-levels.json"})
            QFile::remove(own.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(
            QFile::link(person.filePath(QStringLiteral("Trip")), own.filePath(QStringLiteral("Guide"))));
        ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("style.json")),
                                own.filePath(QStringLiteral("style.json"))));
        ASSERT_TRUE(QFile::link(person.filePath(QStringLiteral("levels.json")),
                                own.filePath(QStringLiteral("audio-levels.json"))));
        person.settle();

        EditorModel& editor = open(false);
        EXPECT_NE(editor.style().padding, 0.31);
        const QString note = editor.loadNote().value_or(QString());
        for (const char* part :
             {"links to files elsewhere were left out", "Guide", "audio-levels.json", "style.json"})
            EXPECT_TRUE(note.contains(QLatin1String(part))) << note.toStdString();
        ASSERT_NE(editor.guideModel(), nullptr);
        GuideEditorModel& guide = *editor.guideModel();
        EXPECT_TRUE(guide.loadFailure());
        EXPECT_TRUE(guide.message() && guide.message()->contains(QStringLiteral("link")));
        EXPECT_TRUE(guide.guide().steps.empty());
        guide.changeGuide([](Guide& g) { g.title = QStringLiteral("Edited"); });
        editor.changeStyle([](ProjectStyle& s) { s.padding = 0.12; });
        editor.close();
        model.reset();
        QThreadPool::globalInstance()->waitForDone();

        EXPECT_EQ(person.touched(), "");
        // The package's own style replaced its link.
        EXPECT_FALSE(QFileInfo(own.filePath(QStringLiteral("style.json"))).isSymLink());
        EXPECT_TRUE(QFileInfo(own.filePath(QStringLiteral("Guide"))).isSymLink());
    }
}

TEST_F(EditorGuideTest, AStepAtThePlayheadIsTheFrameThereAndNamedInTheNote) {
    EditorModel& editor = open();
    editor.seek(2.5);
    editor.addStepAtPlayhead();
    GuideEditorModel* guide = editor.guideModel();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(waitFor([&] { return guide->guide().steps.size() == 1; }));
    const GuideStep& step = guide->guide().steps[0];
    EXPECT_EQ(step.pixelWidth, 160);
    EXPECT_EQ(step.pixelHeight, 96);
    EXPECT_EQ(step.origin, GuideStep::Origin::videoFrame);
    EXPECT_EQ(step.videoTime, editor.currentTime());
    EXPECT_FALSE(statusNote->text());
    clock->advance(0.1);
    EXPECT_EQ(statusNote->text(), QStringLiteral("Added to the guide as step 1"));
    clock->advance(2.4);
    EXPECT_TRUE(statusNote->text());
    clock->advance(0.2);
    EXPECT_FALSE(statusNote->text());
}

TEST_F(EditorGuideTest, PuttingACutPartBackIsAnUndoStep) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) {
        style.edits.split(4, recordingLength);
        style.edits.split(6, recordingLength);
        style.edits.toggleRemoved(4, recordingLength);
    });
    const int steps = undo.undoCount();
    editor.toggleRemovedAt(5); // no left-out part starts there
    EXPECT_EQ(undo.undoCount(), steps);
    editor.toggleRemovedAt(4.01);
    EXPECT_TRUE(editor.style().edits.removed.empty());
    EXPECT_EQ(undo.undoCount(), steps + 1);
    undo.undo();
    EXPECT_EQ(editor.style().edits.removed.size(), 1u);
}

TEST_F(EditorGuideTest, ChaptersFromThePlayheadStepsAndTexts) {
    EditorModel& editor = open();
    editor.addChapter();
    editor.updateChapter(editor.style().chapters[0].id, QStringLiteral("Welcome"));
    editor.addChapter();
    EXPECT_EQ(editor.style().chapters[1].title, QStringLiteral("Chapter 2"));

    editor.chaptersFromSteps(); // no guide yet: nothing
    GuideEditorModel& guide = editor.ensureGuideModel();
    guide.setGuide([&] {
        Guide g = guide.guide();
        g.steps = {stepAt(std::nullopt), stepAt(std::nullopt)};
        return g;
    }());
    editor.chaptersFromSteps();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(editor.style().chapters.size(), 2u);

    guide.setGuide([&] {
        Guide g = guide.guide();
        g.steps = {stepAt(std::nullopt), stepAt(6, QStringLiteral("  Share \n")),
                   stepAt(3, QStringLiteral(" "))};
        return g;
    }());
    editor.chaptersFromSteps();
    ASSERT_EQ(editor.style().chapters.size(), 2u);
    EXPECT_EQ(editor.style().chapters[0].time, 3);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("Step 3"));
    EXPECT_EQ(editor.style().chapters[1].title, QStringLiteral("Share"));

    editor.copyChapters();
    EXPECT_EQ(clipboard, Chapter::descriptionText(editor.outputChapters()));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("Share")));
    EXPECT_EQ(editor.exportNote(),
              QStringLiteral("Chapters copied. Paste them into the video's description on YouTube."));

    editor.chaptersFromTexts();
    EXPECT_EQ(beeps, 2);
    editor.changeStyle([](ProjectStyle& style) {
        TextOverlay text;
        text.id = QUuid::createUuid();
        text.start = 2;
        text.end = 4;
        text.text = QStringLiteral("First line\nSecond line");
        style.texts.push_back(text);
    });
    editor.chaptersFromTexts();
    ASSERT_EQ(editor.style().chapters.size(), 1u);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("First line"));
    editor.deleteChapter(editor.style().chapters[0].id);
    clipboard.clear();
    editor.copyChapters();
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(clipboard.isEmpty());
}

TEST_F(EditorGuideTest, StepsFromClicksSkipRepeatsCutsAndClicksWithSteps) {
    EditorModel& editor = open();
    // The click at 7 s lies in a left-out part.
    editor.changeStyle([](ProjectStyle& style) {
        style.edits.split(6, recordingLength);
        style.edits.split(8, recordingLength);
        style.edits.toggleRemoved(6, recordingLength);
    });
    waitForComposition();
    editor.makeStepsFromClicks();
    EXPECT_TRUE(editor.isMakingStepsFromClicks());
    editor.makeStepsFromClicks(); // ignored while the first run goes
    ASSERT_TRUE(waitFor([&] { return !editor.isMakingStepsFromClicks(); }));
    GuideEditorModel& guide = *editor.guideModel();
    ASSERT_EQ(guide.guide().steps.size(), 1u); // the click at 2.4 s repeats the one at 2 s
    const GuideStep& step = guide.guide().steps[0];
    EXPECT_EQ(step.videoTime, 2.0);
    EXPECT_EQ(step.click, (GuidePoint{0.3, 0.4}));
    EXPECT_EQ(step.pixelWidth, 160);
    EXPECT_EQ(step.origin, GuideStep::Origin::click);
    EXPECT_TRUE(
        QFileInfo::exists(QDir(guide.guideFolderURL()).filePath(QStringLiteral("Images/") + *step.image)));
    EXPECT_EQ(editor.tab(), EditorModel::Tab::guide);
    EXPECT_EQ(statusNote->text(), QStringLiteral("Added 1 steps from clicks."));
    EXPECT_EQ(undo.undoCount(), 2);

    editor.toggleRemovedAt(6);
    waitForComposition();
    editor.makeStepsFromClicks();
    ASSERT_TRUE(waitFor([&] { return !editor.isMakingStepsFromClicks(); }));
    EXPECT_EQ(guide.guide().steps.size(), 2u);
    editor.makeStepsFromClicks();
    EXPECT_EQ(statusNote->text(), QStringLiteral("Every click already has a step."));
    EXPECT_EQ(guide.guide().steps.size(), 2u);
}

} // namespace
} // namespace nembor::test
