// Every control of the edit and text pages' sections can be told apart by a screen reader.

#include "inspector/InspectorView.h"
#include "SectionTesting.h"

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

} // namespace nembor::test
