// The intro and outro card editors: switching a card on shows its fields and puts the playhead in
// it, typing keeps the playhead inside, the button's colour swatches follow its words.

#include "inspector/CardSection.h"
#include "inspector/SectionWidgets.h"
#include "SectionTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace nembor::test {

TEST(CardRules, LengthsAndButtonColours) {
    EXPECT_EQ(cardLengthText(2), QStringLiteral("2 seconds"));
    EXPECT_EQ(cardLengthText(6), QStringLiteral("6 seconds"));
    EXPECT_FALSE(showsActionColors(QStringLiteral(" \n\t")));
    EXPECT_TRUE(showsActionColors(QStringLiteral(" Go ")));
    const std::array palette{RGBA{1, 0, 0, 1}, RGBA{0, 1, 0, 1}};
    EXPECT_EQ(selectedSwatch(palette, RGBA{0, 1, 0, 1}), 1u);
    EXPECT_EQ(selectedSwatch(palette, RGBA{0, 1, 0, 0.99}), std::nullopt);
}

class CardSectionTest : public EditorTest {};

TEST_F(CardSectionTest, SwitchingOnShowsTheCardAndItsFieldsUndoably) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new CardSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* intro = section->findChild<QWidget*>(QStringLiteral("introCard"));
    auto* outro = section->findChild<QWidget*>(QStringLiteral("outroCard"));
    EXPECT_EQ(findByName(intro, QStringLiteral("Title")), nullptr); // off: only the toggle
    EXPECT_EQ(findByName(section, QStringLiteral("Button")), nullptr);

    editor.seek(5);
    clickNamed(intro, QStringLiteral("Intro card"));
    EXPECT_TRUE(editor.style().intro.isOn);
    auto* title = qobject_cast<QLineEdit*>(findByName(intro, QStringLiteral("Title")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->placeholderText(), QStringLiteral("Demo")); // the package's name
    EXPECT_EQ(findByName(intro, QStringLiteral("Button")), nullptr);
    waitForCompositionWork();
    EXPECT_TRUE(waitUntil([&] { return editor.playheadIsInCard(false); }));

    // Typing inside the card leaves the playhead where it is.
    const int seeksBefore = player->seeks;
    clock->advance(1);
    QTest::keyClicks(title, QStringLiteral("Hello"));
    EXPECT_EQ(editor.style().intro.title, QStringLiteral("Hello"));
    EXPECT_EQ(player->seeks, seeksBefore);

    // Length and entrance: stored, and the card is shown.
    clock->advance(1);
    auto* length = qobject_cast<QComboBox*>(findByName(intro, QStringLiteral("Length")));
    length->setFocus();
    QTest::keyClick(length, Qt::Key_End);
    EXPECT_EQ(editor.style().intro.length, 6);
    auto* entrance = qobject_cast<QComboBox*>(findByName(intro, QStringLiteral("Entrance")));
    EXPECT_EQ(entrance->currentText(), QStringLiteral("None"));
    entrance->setFocus();
    QTest::keyClick(entrance, Qt::Key_Down);
    EXPECT_EQ(editor.style().intro.entrance, Entrance::lift);

    // Off keeps what was typed; on again shows it.
    clock->advance(1);
    clickNamed(intro, QStringLiteral("Intro card"));
    EXPECT_FALSE(editor.style().intro.isOn);
    EXPECT_EQ(editor.style().intro.title, QStringLiteral("Hello"));
    undo.undo();
    EXPECT_TRUE(editor.style().intro.isOn);
    EXPECT_EQ(title->text(), QStringLiteral("Hello"));

    // The outro's placeholder and its button row.
    clickNamed(outro, QStringLiteral("Outro card"));
    auto* outroTitle = qobject_cast<QLineEdit*>(findByName(outro, QStringLiteral("Title")));
    EXPECT_EQ(outroTitle->placeholderText(), QStringLiteral("Thanks for watching"));
    EXPECT_NE(findByName(outro, QStringLiteral("Button")), nullptr);
}

TEST_F(CardSectionTest, ButtonWordsAndColour) {
    EditorModel& editor = open();
    editor.changeStyle([](ProjectStyle& style) { style.outro.isOn = true; });
    SectionHost host;
    auto* section = host.hold(new CardSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* outro = section->findChild<QWidget*>(QStringLiteral("outroCard"));
    EXPECT_EQ(findByName(outro, QStringLiteral("#0A84FF")), nullptr); // no words, no colours

    clock->advance(1);
    auto* suggestions = qobject_cast<QToolButton*>(findByName(outro, QStringLiteral("Suggestions")));
    ASSERT_NE(suggestions, nullptr);
    chooseFromMenu(suggestions, QStringLiteral("Learn More"));
    EXPECT_EQ(editor.style().outro.action, QStringLiteral("Learn More"));
    auto* blue = qobject_cast<ColorSwatch*>(findByName(outro, QStringLiteral("#0A84FF")));
    ASSERT_NE(blue, nullptr);
    auto* red = qobject_cast<ColorSwatch*>(findByName(outro, QStringLiteral("#FF3B30")));
    EXPECT_TRUE(red->isRinged()); // the default colour
    clock->advance(1);
    click(blue);
    EXPECT_EQ(editor.style().outro.actionColor, RGBA::fromHex(QStringLiteral("#0A84FF")));
    EXPECT_TRUE(blue->isRinged());
    EXPECT_FALSE(red->isRinged());
    undo.undo();
    EXPECT_TRUE(red->isRinged());

    // Blank words hide the swatches and keep the colour.
    clock->advance(1);
    auto* words = qobject_cast<QLineEdit*>(findByName(outro, QStringLiteral("Button")));
    words->selectAll();
    QTest::keyClick(words, Qt::Key_Space);
    EXPECT_EQ(editor.style().outro.action, QStringLiteral(" "));
    EXPECT_FALSE(red->isVisible());
}

} // namespace nembor::test
