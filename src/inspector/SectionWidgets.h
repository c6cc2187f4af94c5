#pragma once

// Pieces the inspector's sections share: the section header, the caption-size notes in the
// secondary colour (footnotes and hints), the rows of a section's list, a button that opens a
// menu, and a row of round colour swatches with a ring around the one that matches the stored
// colour.
//
// Threads: main thread only.

#include "model/RGBA.h"
#include "platform/gui/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace nembor {

// A section's header: the text in semibold.
QLabel* sectionHeader(const QString& text, QWidget* parent);
// A caption-size text in the secondary colour, aligned leading, wrapped onto as many lines as it
// needs; hidden while its text is empty.
QLabel* sectionNote(const QString& text, QWidget* parent);
// What a list section says while its list is empty: a note a little smaller than the section's
// text.
QLabel* sectionHint(const QString& text, QWidget* section);
// Sets a note's text and hides it while the text is empty (a section without a footnote).
void setNoteText(QLabel* note, const QString& text);
// A column for a section: no margins, `spacing` between rows.
QVBoxLayout* sectionColumn(QWidget* section, int spacing = 8);
// A text button that opens its menu (`button->menu()`, empty at first) on a press.
QToolButton* menuButton(const QString& text, QWidget* parent);

// The font for times in a column of rows: `font` when its digits are all as wide as each other,
// else the system's fixed-pitch font at the same size and weight, so that times line up.
QFont equalDigitsFont(const QFont& font);

// The rows of a section's list, one widget per item, `spacing` apart; hidden while there are
// none. The list is made again when what it lists changes: the old rows are hidden at once and
// deleted once control is back in the event loop, since the click or menu that changed the list
// may still be running inside one of them.
class SectionRows : public QWidget {
    Q_OBJECT
public:
    SectionRows(int spacing, QWidget* parent);
    // Takes the rows away (see above) and hides the list.
    void clear();
    // Puts `row` (made with this list as its parent) under the others and shows the list.
    void add(QWidget* row);
    const std::vector<QWidget*>& rows() const { return rows_; }

private:
    QVBoxLayout* column_ = nullptr;
    std::vector<QWidget*> rows_;
};

// The swatch that shows a stored colour: the one equal to it in all four components; none when
// no swatch is.
std::optional<std::size_t> selectedSwatch(std::span<const RGBA> palette, const RGBA& color);

// One round swatch: a 16 x 16 circle of the colour with a faint inner border, and the accent ring
// 3 points outside it while it is the selected one.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const RGBA& color, QWidget* parent);
    const RGBA& color() const { return color_; }
    void setRinged(bool ringed);
    bool isRinged() const { return ringed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RGBA color_;
    bool ringed_ = false;
};

// The swatches of a palette in a row 6 points apart; pressing one calls `picked` with its colour.
class ColorSwatches : public QWidget {
    Q_OBJECT
public:
    ColorSwatches(std::vector<RGBA> palette, std::function<void(const RGBA&)> picked, QWidget* parent);
    // Rings the swatch equal to the colour, or none.
    void showColor(const RGBA& color);
    const std::vector<ColorSwatch*>& swatches() const { return swatches_; }

private:
    std::vector<RGBA> palette_;
    std::vector<ColorSwatch*> swatches_;
};

} // namespace nembor
