// Every control of the edit and text pages' sections can be told apart by a screen reader, and
// what a screen reader reads of a named text or a slider carries the value shown.

#include "inspector/InspectorView.h"
#include "inspector/LabeledSlider.h"
#include "SectionTesting.h"

#include <QLabel>
#include <QSlider>

namespace nembor::test {

class SectionAccessibilityTest : public EditorTest {};

TEST_F(SectionAccessibilityTest, EveryFocusedControlOfTheEditAndTextPagesHasAName) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) {
        style.chapters = {{QUuid::createUuid(), 2, QStringLiteral("Start")}};
        style.intro.isOn = true;
        style.outro.isOn = true;
        style.outro.action = QStringLiteral("Subscribe");
    });
    InspectorPageStore pages(*defaults);
    InspectorView inspector(editor, pages);
    inspector.resize(300, 900);
    ASSERT_TRUE(showAndWait(&inspector));
    editor.setSelectedZoomID(editor.workingZooms().front().id);
    EXPECT_EQ(unnamedInFocusChain(&inspector), QStringList());
    editor.addText();
    ASSERT_EQ(inspector.page(), InspectorPage::text);
    EXPECT_EQ(unnamedInFocusChain(&inspector), QStringList());
}

TEST_F(SectionAccessibilityTest, NamedTextsAndSlidersKeepTheirValueReadable) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) {
        style.music = BackgroundMusic{};
        style.music->file = QStringLiteral("music.m4a");
        style.music->title = QStringLiteral("A very long title of a piece of music that goes on and on");
    });
    InspectorPageStore pages(*defaults);
    InspectorView inspector(editor, pages);
    inspector.resize(InspectorView::columnWidth, 900);
    ASSERT_TRUE(showAndWait(&inspector));
    int sliders = 0;
    for (InspectorPage page : allInspectorPages) {
        pages.setPage(page);
        QApplication::processEvents();
        for (QLabel* label : inspector.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->accessibleName().isEmpty() || label->text().isEmpty()) continue;
            // A label named for what it is gives what it shows as its description.
            if (label->accessibleName() != label->text()) {
                EXPECT_FALSE(label->accessibleDescription().isEmpty())
                    << label->accessibleName().toStdString() << " hides " << label->text().toStdString();
            }
        }
        for (LabeledSlider* slider : inspector.findChildren<LabeledSlider*>()) {
            if (!slider->isVisible()) continue;
            ++sliders;
            EXPECT_EQ(slider->slider()->accessibleDescription(), slider->valueText())
                << slider->slider()->accessibleName().toStdString();
        }
    }
    EXPECT_GT(sliders, 5);
    pages.setPage(InspectorPage::sound);
    QApplication::processEvents();
    auto* title = inspector.findChild<QLabel*>(QStringLiteral("musicTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Music"));
    EXPECT_EQ(title->accessibleDescription(), editor.style().music->title);
    // The shown title is cut to the label's width once the rows have theirs.
    EXPECT_GT(title->text().size(), 10) << title->text().toStdString();
}

} // namespace nembor::test
