// The text section: its rules as tables, and adding, editing, placing, restyling, timing and
// deleting a text with real input, each undone.

#include "editor/CalloutDefaults.h"
#include "inspector/CalloutSection.h"
#include "inspector/PositionGrid.h"
#include "inspector/SectionWidgets.h"
#include "inspector/TextSection.h"
#include "SectionTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <set>

namespace nembor::test {

TEST(TextRules, RowTitlesTimesColoursAndPlaces) {
    EXPECT_EQ(textRowTitle(QStringLiteral("Name\nRole")), QStringLiteral("Name"));
    EXPECT_EQ(textRowTitle(QString()), QString());
    struct Times {
        double playhead, start, end, newStart, newEnd;
    };
    for (const Times& t : {Times{9, 2, 5, 4.7, 9}, Times{1, 2, 5, 1, 2.3}, Times{3, 2, 5, 3, 3}}) {
        EXPECT_DOUBLE_EQ(textStartAtPlayhead(t.playhead, t.end), t.newStart) << t.playhead;
        EXPECT_DOUBLE_EQ(textEndAtPlayhead(t.playhead, t.start), t.newEnd) << t.playhead;
    }
    EXPECT_EQ(textColorLabel(TextOverlay::Style::label), QStringLiteral("Background"));
    EXPECT_EQ(textColorLabel(TextOverlay::Style::subtitle), QStringLiteral("Color"));
    // The palette holds exactly the colours a restyled text gets, and nothing near them.
    TextOverlay text = TextOverlay::newTitle(0, 10);
    EXPECT_EQ(selectedSwatch(textPalette(), text.color), 0u);
    EXPECT_EQ(selectedSwatch(textPalette(), text.restyled(TextOverlay::Style::lowerThird).color), 6u);
    EXPECT_EQ(selectedSwatch(textPalette(), RGBA{0.1, 0.1, 0.12, 0.8}), std::nullopt);
    EXPECT_EQ(positionCellName(TextHorizontal::trailing, TextVertical::top), QStringLiteral("Top Right"));
}

class TextSectionTest : public EditorTest {};

TEST_F(TextSectionTest, AddEditPlaceRestyleAndDelete) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new TextSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    EXPECT_EQ(section->findChild<QPlainTextEdit*>(), nullptr);

    editor.seek(2);
    clickNamed(section, QStringLiteral("Add Text"));
    ASSERT_EQ(editor.style().texts.size(), 1u);
    EXPECT_EQ(editor.selectedTextID(), editor.style().texts[0].id);
    EXPECT_NE(findByName(section, QStringLiteral("Your Title, 0:02.0")), nullptr);
    ASSERT_EQ(shownChildren<QPlainTextEdit>(section, QString()).size(), 1);
    auto* field = shownChildren<QPlainTextEdit>(section, QString()).front();

    // Typing writes the text and the row's title follows.
    clock->advance(1);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("Ada"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("Chef"));
    EXPECT_EQ(editor.style().texts[0].text, QStringLiteral("Ada\nChef"));
    EXPECT_NE(findByName(section, QStringLiteral("Ada, 0:02.0")), nullptr);
    EXPECT_TRUE(field->hasFocus());

    // The position grid: one cell lit, a click moves the text there.
    clock->advance(1);
    auto* grid = section->findChild<PositionGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->cell(TextHorizontal::center, TextVertical::middle)->isChecked());
    click(grid->cell(TextHorizontal::trailing, TextVertical::top));
    EXPECT_EQ(editor.style().texts[0].horizontal, TextHorizontal::trailing);
    EXPECT_EQ(editor.style().texts[0].vertical, TextVertical::top);
    EXPECT_FALSE(grid->cell(TextHorizontal::center, TextVertical::middle)->isChecked());
    EXPECT_TRUE(grid->cell(TextHorizontal::trailing, TextVertical::top)->isChecked());
    undo.undo();
    EXPECT_EQ(editor.style().texts[0].horizontal, TextHorizontal::center);
    EXPECT_TRUE(grid->cell(TextHorizontal::center, TextVertical::middle)->isChecked());

    // Lower Third: placed leading/bottom, on the dark plate, with the hint and "Background".
    clock->advance(1);
    auto* style = qobject_cast<QComboBox*>(findByName(section, QStringLiteral("Style")));
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Down);
    QTest::keyClick(style, Qt::Key_Down);
    const TextOverlay& lower = editor.style().texts[0];
    EXPECT_EQ(lower.style, TextOverlay::Style::lowerThird);
    EXPECT_EQ(lower.horizontal, TextHorizontal::leading);
    EXPECT_EQ(lower.color, textPalette()[6]);
    EXPECT_NE(findByName(section, QStringLiteral("First line: name. Second line: role.")), nullptr);
    EXPECT_NE(findByName(section, QStringLiteral("Background")), nullptr);
    auto* plate = qobject_cast<ColorSwatch*>(findByName(section, QStringLiteral("#D11A1A1F")));
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->isRinged());

    clock->advance(1);
    click(qobject_cast<ColorSwatch*>(findByName(section, QStringLiteral("#2F80ED"))));
    EXPECT_EQ(editor.style().texts[0].color, RGBA::fromHex(QStringLiteral("#2F80ED")));
    EXPECT_FALSE(plate->isRinged());

    // Times from the playhead keep 0.3 s.
    clock->advance(1);
    editor.seek(9);
    clickNamed(section, QStringLiteral("Start at Playhead"));
    EXPECT_DOUBLE_EQ(editor.style().texts[0].start, editor.style().texts[0].end - 0.3);
    undo.undo();
    EXPECT_DOUBLE_EQ(editor.style().texts[0].start, 2);

    // The open row closes on a click; another click opens it again.
    clickNamed(section, QStringLiteral("Ada, 0:02.0"));
    EXPECT_EQ(editor.selectedTextID(), std::nullopt);
    EXPECT_TRUE(shownChildren<QPlainTextEdit>(section, QString()).empty());
    clickNamed(section, QStringLiteral("Ada, 0:02.0"));
    EXPECT_TRUE(editor.selectedTextID().has_value());

    clock->advance(1);
    clickNamed(section, QStringLiteral("Delete Text"));
    EXPECT_TRUE(editor.style().texts.empty());
    EXPECT_EQ(editor.selectedTextID(), std::nullopt);
    EXPECT_EQ(findByName(section, QStringLiteral("Ada, 0:02.0")), nullptr);
    undo.undo();
    ASSERT_EQ(editor.style().texts.size(), 1u);
    EXPECT_NE(findByName(section, QStringLiteral("Ada, 0:02.0")), nullptr);
}

} // namespace nembor::test

namespace nembor::test {

namespace {

// How many different widths the ten digits have in a font.
std::size_t digitWidths(const QFont& font) {
    const QFontMetricsF metrics(font);
    std::set<qreal> widths;
    for (char digit = '0'; digit <= '9'; ++digit)
        widths.insert(metrics.horizontalAdvance(QLatin1Char(digit)));
    return widths.size();
}

} // namespace

// Times in rows are written in digits of one width, also where the interface's font has
// proportional digits.
TEST_F(TextSectionTest, RowTimesUseDigitsOfOneWidth) {
    const QFont interfaceFont = QApplication::font();
    QFont proportional;
    for (const char* family : {"EB Garamond", "Linux Libertine O", "Linux Biolinum O", "Lato"}) {
        proportional = QFont(QString::fromLatin1(family));
        proportional.setPixelSize(13);
        if (digitWidths(proportional) > 1) break;
    }
    ASSERT_GT(digitWidths(proportional), 1u) << "no font with proportional digits to try";
    EXPECT_EQ(digitWidths(equalDigitsFont(proportional)), 1u);
    EXPECT_EQ(equalDigitsFont(interfaceFont), interfaceFont) << "a font with equal digits is kept";

    EditorModel& editor = open();
    Callout box = calloutOfKind(Callout::Kind::box, 1);
    box.id = QUuid::createUuid();
    box.start = 1.5;
    box.end = 3;
    editor.saveCallout(box);
    // The interface in that font while the rows are made and looked at.
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{interfaceFont};
    QApplication::setFont(proportional);
    SectionHost host;
    auto* section = host.hold(new CalloutSection(editor));
    auto* texts = host.hold(new TextSection(editor));
    editor.addText(); // opens its row with the times
    ASSERT_TRUE(showAndWait(&host));
    QPushButton* time = nullptr;
    for (QPushButton* button : section->findChildren<QPushButton*>())
        if (button->accessibleName().startsWith(QStringLiteral("Go to "))) time = button;
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(digitWidths(time->font()), 1u);
    auto* shows = texts->findChild<QLabel*>(QStringLiteral("textTimes"));
    ASSERT_NE(shows, nullptr);
    EXPECT_EQ(digitWidths(shows->font()), 1u);
}

} // namespace nembor::test
