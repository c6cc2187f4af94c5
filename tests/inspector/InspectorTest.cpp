// The inspector frame: its pages and the rules that pick one, the page table, the export
// footer's texts, and the frame with a real editor model driven by real input.

#include "editor/EditorFixture.h"
#include "inspector/CameraMomentSection.h"
#include "inspector/FooterRules.h"
#include "inspector/InspectorView.h"
#include "support/WindowTesting.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace nembor::test {

TEST(InspectorRules, PagesByNameAndBySelection) {
    for (InspectorPage page : allInspectorPages)
        EXPECT_EQ(inspectorPageFromRaw(rawValue(page)), page);
    EXPECT_EQ(inspectorPageFromRaw(QStringLiteral("Sound")), std::nullopt);
    EXPECT_EQ(inspectorPageFromRaw(QString()), std::nullopt);
    EXPECT_EQ(pageShowing(InspectorSelection::zoom), InspectorPage::edit);
    EXPECT_EQ(pageShowing(InspectorSelection::cameraMoment), InspectorPage::edit);
    EXPECT_EQ(pageShowing(InspectorSelection::text), InspectorPage::text);
    EXPECT_EQ(pageShowing(InspectorSelection::callout), InspectorPage::text);
}

TEST(InspectorRules, PageTableLeavesOutWhatCannotApply) {
    const InspectorConditions none;
    const InspectorConditions every{true, true, true, true};
    const auto count = [](const std::vector<QString>& list, const char* name) {
        return std::ranges::count(list, QString::fromLatin1(name));
    };
    EXPECT_EQ(pageSections(InspectorPage::edit, none),
              (std::vector<QString>{QStringLiteral("ZoomSection"), QStringLiteral("CutsSection"),
                                    QStringLiteral("CardSection"), QStringLiteral("ChapterSection"),
                                    QStringLiteral("Hide Areas")}));
    EXPECT_EQ(pageSections(InspectorPage::edit, every).size(), 7u);
    EXPECT_EQ(count(pageSections(InspectorPage::look, none), "Camera"), 0);
    EXPECT_EQ(count(pageSections(InspectorPage::look, every), "Camera"), 1);
    EXPECT_EQ(
        pageSections(InspectorPage::sound, none),
        (std::vector<QString>{QStringLiteral("MusicSection"), QStringLiteral("Click and Typing Sounds")}));
    EXPECT_EQ(pageSections(InspectorPage::sound, every).front(), QStringLiteral("Voice"));
}

TEST(InspectorRules, FooterTexts) {
    struct Case {
        ExportDestination destination;
        OutputPreset output;
        VideoCodec codec;
        std::optional<OutputPreset> versionOverride;
        int frameRate;
        const char* summary;
    };
    const Case cases[] = {
        {ExportDestination::youtube,
         OutputPreset::landscape1080,
         VideoCodec::hevc,
         {},
         60,
         "1920 x 1080, 60 fps, H.264"},
        {ExportDestination::shorts,
         OutputPreset::landscape1080,
         VideoCodec::h264,
         {},
         60,
         "1080 x 1920, 60 fps, H.264"},
        {ExportDestination::custom,
         OutputPreset::square1080,
         VideoCodec::hevc,
         {},
         30,
         "1080 x 1080, 30 fps, HEVC"},
        {ExportDestination::youtube, OutputPreset::landscape1080, VideoCodec::h264,
         OutputPreset::vertical1080, 60, "1080 x 1920, 60 fps, H.264"},
    };
    for (const Case& c : cases) {
        ProjectStyle style;
        style.destination = c.destination;
        style.output = c.output;
        style.codec = c.codec;
        style.versionOverride = c.versionOverride;
        EXPECT_EQ(exportSummary(style, c.frameRate), QString::fromUtf8(c.summary));
    }
    EXPECT_EQ(exportPercentText(0.456), QStringLiteral("46%"));
    EXPECT_EQ(exportPercentText(1.0), QStringLiteral("100%"));
    EXPECT_EQ(exportVersionsText(1), QString());
    EXPECT_EQ(exportVersionsText(3), QStringLiteral("Exporting 3 versions…"));
    EXPECT_EQ(exportFolderLine(std::nullopt), QStringLiteral("Asks where to save the first time"));
    EXPECT_EQ(exportFolderLine(QStringLiteral("~/Movies")), QStringLiteral("Saves to ~/Movies"));
    EXPECT_EQ(exportButtonHelp(std::nullopt), QStringLiteral("Export, choosing the export folder first"));
    EXPECT_EQ(exportButtonHelp(QStringLiteral("~/Movies")), QStringLiteral("Export to ~/Movies"));
}

class InspectorViewTest : public EditorTest {};

TEST_F(InspectorViewTest, OnePageForEveryWindowAndTurnsToTheSelection) {
    EditorModel& editor = open();
    InspectorPageStore pages(*defaults);
    InspectorView first(editor, pages);
    InspectorView second(editor, pages);
    ASSERT_TRUE(showAndWait(&first));
    EXPECT_EQ(first.page(), InspectorPage::edit); // nothing stored yet

    clickNamed(&first, QStringLiteral("Sound"));
    EXPECT_EQ(defaults->textValue(QStringLiteral("inspectorPage")), QStringLiteral("sound"));
    EXPECT_EQ(second.page(), InspectorPage::sound);

    editor.addText(); // selects the new text
    EXPECT_EQ(first.page(), InspectorPage::text);
    clickNamed(&first, QStringLiteral("Look"));
    editor.selectText(std::nullopt); // deselecting leaves the page
    EXPECT_EQ(second.page(), InspectorPage::look);
    editor.addZoomAtPlayhead();
    ASSERT_TRUE(editor.selectedZoomID());
    EXPECT_EQ(second.page(), InspectorPage::edit);

    // An unknown stored page shows the edit page.
    defaults->setText(QStringLiteral("inspectorPage"), QStringLiteral("sideways"));
    EXPECT_EQ(InspectorView(editor, pages).page(), InspectorPage::edit);
}

TEST_F(InspectorViewTest, FooterWritesTheDestinationUndoably) {
    EditorModel& editor = open();
    InspectorPageStore pages(*defaults);
    InspectorView inspector(editor, pages);
    ASSERT_TRUE(showAndWait(&inspector));
    auto* destination = qobject_cast<QComboBox*>(findByName(&inspector, QStringLiteral("Export for")));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(findByName(&inspector, QStringLiteral("Size")), nullptr);

    destination->setFocus();
    // YouTube → YouTube 4K → Shorts, each through the keyboard.
    QTest::keyClick(destination, Qt::Key_Down);
    QTest::keyClick(destination, Qt::Key_Down);
    EXPECT_EQ(editor.style().destination, ExportDestination::shorts);
    auto* summary = inspector.findChild<QLabel*>(QStringLiteral("exportSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QStringLiteral("1080 x 1920, 60 fps, H.264"));

    QTest::keyClick(destination, Qt::Key_End);
    EXPECT_EQ(editor.style().destination, ExportDestination::custom);
    EXPECT_NE(findByName(&inspector, QStringLiteral("Size")), nullptr);
    EXPECT_NE(findByName(&inspector, QStringLiteral("Frame rate")), nullptr);

    undo.undo();
    EXPECT_EQ(editor.style().destination, ExportDestination::youtube);
    EXPECT_EQ(destination->currentText(), QStringLiteral("YouTube"));
}

// Every row of every page stays inside the inspector's column, with the scroll bar taking its
// room, in light and dark, with long times and titles.
TEST_F(InspectorViewTest, EveryPageFitsTheColumnBesideTheScrollBar) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) {
        style.chapters = {
            {QUuid::createUuid(), 3612.5, QStringLiteral("A chapter with a rather long title")}};
        style.music = BackgroundMusic{};
        style.music->file = QStringLiteral("music.m4a");
        style.music->title = QStringLiteral("A very long title of a piece of music that goes on and on");
        style.edits.split(3.0, recordingLength);
        style.edits.setSpeed(2.0, 3.0);
    });
    editor.setSelectedZoomID(editor.workingZooms().front().id);
    InspectorPageStore pages(*defaults);
    InspectorView inspector(editor, pages);
    inspector.setFixedSize(InspectorView::columnWidth, 260);
    ASSERT_TRUE(showAndWait(&inspector));
    auto* scroll = inspector.findChild<QScrollArea*>();
    for (const bool dark : {false, true}) {
        setAppearance(dark);
        for (InspectorPage page : allInspectorPages) {
            pages.setPage(page);
            QApplication::processEvents();
            const QWidget* content = scroll->widget();
            const int room = scroll->viewport()->width();
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << rawValue(page).toStdString();
            EXPECT_LE(content->minimumSizeHint().width(), room)
                << rawValue(page).toStdString() << " dark " << dark;
            EXPECT_LE(content->width(), room) << rawValue(page).toStdString() << " dark " << dark;
        }
    }
    setAppearance(false);

    // The camera moments (the fixture has no camera recording to show them on the page).
    editor.seek(1);
    editor.addCameraMoment(CameraMoment::Layout::sideBySide);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(InspectorView::pageMargins);
    auto* moments = new CameraMomentSection(editor, &column);
    layout->addWidget(moments);
    const int besideScrollBar =
        InspectorView::columnWidth - column.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_LE(column.minimumSizeHint().width(), besideScrollBar);
}

} // namespace nembor::test
