#pragma once

// The 3 x 3 placement picker: rows top, middle, bottom; columns leading, center, trailing. Each
// cell is a small rounded button, filled with the accent colour while it is the chosen place.
// Clicking a cell announces its column and row; the owner stores them and shows the stored place
// again with setPlace.
//
// Threads: main thread only.

#include "model/TextPlacement.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

namespace nembor {

// The accessible name of a cell: "Top Left", "Middle Center", "Bottom Right", ...
QString positionCellName(TextHorizontal horizontal, TextVertical vertical);

class PositionGrid : public QWidget {
    Q_OBJECT
public:
    explicit PositionGrid(QWidget* parent = nullptr);

    // Shows the stored place; exactly one cell is filled.
    void setPlace(TextHorizontal horizontal, TextVertical vertical);
    TextHorizontal horizontal() const { return horizontal_; }
    TextVertical vertical() const { return vertical_; }
    // The cell of a place, for tests and accessibility.
    QAbstractButton* cell(TextHorizontal horizontal, TextVertical vertical) const;

Q_SIGNALS:
    void picked(nembor::TextHorizontal horizontal, nembor::TextVertical vertical);

private:
    TextHorizontal horizontal_ = TextHorizontal::center;
    TextVertical vertical_ = TextVertical::middle;
    std::array<QAbstractButton*, 9> cells_{};
};

} // namespace nembor
