// The chapter section: rows, adding at the playhead, titles, the menu "More" and the warning,
// driven with real input over a real editor model.

#include "guide-editor/GuideEditorModel.h"
#include "inspector/ChapterSection.h"
#include "SectionTesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nembor::test {

class ChapterSectionTest : public EditorTest {
protected:
    void TearDown() override {
        EditorModel::setSharedClipboardWriter({});
        EditorModel::setSharedBeep({});
        EditorTest::TearDown();
    }
};

TEST_F(ChapterSectionTest, AddAtThePlayheadTitleGoToAndCopyEachUndoable) {
    EditorModel& editor = open();
    QString clipboard;
    EditorModel::setSharedClipboardWriter([&](const QString& text) { clipboard = text; });
    SectionHost host;
    auto* section = host.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* more = qobject_cast<QToolButton*>(findByName(section, QStringLiteral("More")));
    ASSERT_NE(more, nullptr);
    EXPECT_NE(
        findByName(section, QStringLiteral("Chapters let viewers jump to a part. Exports carry them, and "
                                           "YouTube reads them from the description.")),
        nullptr);
    EXPECT_FALSE(menuItemEnabled(more, QStringLiteral("Copy for YouTube")));
    EXPECT_FALSE(menuItemEnabled(more, QStringLiteral("Make from Texts")));
    EXPECT_FALSE(menuItemEnabled(more, QStringLiteral("Make from Guide Steps")));

    editor.seek(4);
    clickNamed(section, QStringLiteral("Add at Playhead"));
    ASSERT_EQ(editor.style().chapters.size(), 1u);
    EXPECT_EQ(editor.style().chapters[0].time, 4);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("Chapter 1"));
    EXPECT_EQ(
        findByName(section, QStringLiteral("Chapters let viewers jump to a part. Exports carry them, and "
                                           "YouTube reads them from the description.")),
        nullptr);
    auto* warning = section->findChild<QLabel*>(QStringLiteral("chapterWarning"));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QStringLiteral("YouTube shows chapters from three on."));

    // A second chapter earlier stands first and is numbered after the count.
    clock->advance(1);
    editor.seek(1);
    clickNamed(section, QStringLiteral("Add at Playhead"));
    ASSERT_EQ(editor.style().chapters.size(), 2u);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("Chapter 2"));
    EXPECT_EQ(editor.style().chapters[0].time, 1);

    // Typing renames the chapter of its row.
    clock->advance(1);
    auto titles = shownChildren<QLineEdit>(section, QStringLiteral("chapterTitle"));
    ASSERT_EQ(titles.size(), 2);
    titles[1]->selectAll();
    QTest::keyClicks(titles[1], QStringLiteral("Setup"));
    EXPECT_EQ(editor.style().chapters[1].title, QStringLiteral("Setup"));
    EXPECT_NE(findByName(section, QStringLiteral("Remove Setup")), nullptr);

    // The time button moves the playhead to the chapter's recording time.
    editor.seek(9);
    clickNamed(section, QStringLiteral("0:04.0"));
    EXPECT_EQ(editor.currentTime(), 4);

    chooseFromMenu(more, QStringLiteral("Copy for YouTube"));
    EXPECT_EQ(clipboard, QStringLiteral("0:00 Chapter 2\n0:04 Setup"));
    EXPECT_EQ(editor.exportNote(),
              QStringLiteral("Chapters copied. Paste them into the video's description on YouTube."));

    undo.undo(); // the title
    EXPECT_EQ(editor.style().chapters[1].title, QStringLiteral("Chapter 1"));
    EXPECT_EQ(shownChildren<QLineEdit>(section, QStringLiteral("chapterTitle"))[1]->text(),
              QStringLiteral("Chapter 1"));
    undo.undo(); // the second chapter
    undo.undo(); // the first
    EXPECT_TRUE(editor.style().chapters.empty());
    EXPECT_FALSE(warning->isVisible());
}

TEST_F(ChapterSectionTest, RemoveAndMakeFromTexts) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    clickNamed(section, QStringLiteral("Add at Playhead"));
    clock->advance(1);
    clickNamed(section, QStringLiteral("Remove Chapter 1"));
    EXPECT_TRUE(editor.style().chapters.empty());
    undo.undo();
    ASSERT_EQ(editor.style().chapters.size(), 1u);

    editor.changeStyle([](ProjectStyle& style) {
        TextOverlay text = TextOverlay::newTitle(2, 10);
        text.text = QStringLiteral("Intro line\nsecond line");
        style.texts.push_back(text);
    });
    auto* more = qobject_cast<QToolButton*>(findByName(section, QStringLiteral("More")));
    chooseFromMenu(more, QStringLiteral("Make from Texts"));
    ASSERT_EQ(editor.style().chapters.size(), 1u);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("Intro line"));
    EXPECT_EQ(editor.style().chapters[0].time, 2);
}

TEST_F(ChapterSectionTest, ActionsStackInANarrowColumn) {
    EXPECT_TRUE(chapterActionsFitInRow(268, 120, 60, 8));
    EXPECT_FALSE(chapterActionsFitInRow(180, 120, 60, 8));
    EditorModel& editor = open();
    SectionHost narrow(150);
    auto* section = narrow.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&narrow));
    auto* add = findByName(section, QStringLiteral("Add at Playhead"));
    auto* more = findByName(section, QStringLiteral("More"));
    EXPECT_GT(more->mapTo(section, QPoint()).y(), add->mapTo(section, QPoint()).y());
    SectionHost wide(400);
    auto* roomy = wide.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&wide));
    QWidget* roomyAdd = findByName(roomy, QStringLiteral("Add at Playhead"));
    EXPECT_LT(std::abs(findByName(roomy, QStringLiteral("More"))->mapTo(roomy, QPoint()).y() -
                       roomyAdd->mapTo(roomy, QPoint()).y()),
              roomyAdd->height());
}

TEST_F(ChapterSectionTest, MakeFromGuideStepsReplacesTypedChaptersAsOneStep) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    clickNamed(section, QStringLiteral("Add at Playhead"));
    auto* more = qobject_cast<QToolButton*>(findByName(section, QStringLiteral("More")));

    // A guide whose steps have no video time leaves the item disabled.
    const auto step = [](const char* title, std::optional<double> videoTime) {
        GuideStep made;
        made.id = QUuid::createUuid();
        made.title = QString::fromUtf8(title);
        made.videoTime = videoTime;
        return made;
    };
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.steps = {step("Pasted picture", std::nullopt)};
    editor.ensureGuideModel().setGuide(guide);
    EXPECT_FALSE(menuItemEnabled(more, QStringLiteral("Make from Guide Steps")));

    // Steps out of order, one without a time and one without a title at the fourth place.
    guide.steps = {step(" Open the settings\n", 6), step("Pasted picture", std::nullopt), step("Save", 2.5),
                   step("  ", 8)};
    editor.guideModel()->setGuide(guide);
    clock->advance(1);
    chooseFromMenu(more, QStringLiteral("Make from Guide Steps"));
    const auto& chapters = editor.style().chapters;
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].title, QStringLiteral("Save"));
    EXPECT_EQ(chapters[0].time, 2.5);
    EXPECT_EQ(chapters[1].title, QStringLiteral("Open the settings"));
    EXPECT_EQ(chapters[2].title, QStringLiteral("Step 4"));
    EXPECT_EQ(chapters[2].time, 8);
    EXPECT_EQ(shownChildren<QLineEdit>(section, QStringLiteral("chapterTitle")).size(), 3);

    undo.undo();
    ASSERT_EQ(editor.style().chapters.size(), 1u);
    EXPECT_EQ(editor.style().chapters[0].title, QStringLiteral("Chapter 1"));
}

TEST_F(ChapterSectionTest, CopyWithEveryChapterCutOutOnlyBeeps) {
    EditorModel& editor = open();
    int beeps = 0;
    QString clipboard = QStringLiteral("kept");
    EditorModel::setSharedBeep([&] { ++beeps; });
    EditorModel::setSharedClipboardWriter([&](const QString& text) { clipboard = text; });
    SectionHost host;
    auto* section = host.hold(new ChapterSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    editor.seek(6);
    clickNamed(section, QStringLiteral("Add at Playhead"));
    // Cut out 5 s to 7 s: the chapter's moment is no longer in the video.
    editor.changeStyle([](ProjectStyle& style) {
        style.edits.split(5, recordingLength);
        style.edits.split(7, recordingLength);
        style.edits.toggleRemoved(5, recordingLength);
    });
    waitForComposition();
    ASSERT_TRUE(editor.outputChapters().empty());
    const auto note = editor.exportNote();

    auto* more = qobject_cast<QToolButton*>(findByName(section, QStringLiteral("More")));
    chooseFromMenu(more, QStringLiteral("Copy for YouTube"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(clipboard, QStringLiteral("kept"));
    EXPECT_EQ(editor.exportNote(), note);
    EXPECT_EQ(editor.style().chapters.size(), 1u);
}

} // namespace nembor::test
