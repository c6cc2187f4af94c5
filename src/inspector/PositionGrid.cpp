#include "inspector/PositionGrid.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>

namespace nembor {

namespace {

constexpr int cellWidth = 22;
constexpr int cellHeight = 14;
constexpr int cellGap = 3;

class PositionCell : public QAbstractButton {
public:
    explicit PositionCell(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(cellWidth, cellHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Highlight);
        if (!isChecked()) {
            fill = palette().color(QPalette::PlaceholderText);
            fill.setAlphaF(underMouse() ? 0.35f : 0.2f);
        }
        painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

constexpr std::array columns{TextHorizontal::leading, TextHorizontal::center, TextHorizontal::trailing};
constexpr std::array rows{TextVertical::top, TextVertical::middle, TextVertical::bottom};

std::size_t indexOf(TextHorizontal horizontal, TextVertical vertical) {
    return std::size_t(vertical) * 3 + std::size_t(horizontal);
}

} // namespace

QString positionCellName(TextHorizontal horizontal, TextVertical vertical) {
    static const char* const rowNames[] = {QT_TRANSLATE_NOOP("PositionGrid", "Top"),
                                           QT_TRANSLATE_NOOP("PositionGrid", "Middle"),
                                           QT_TRANSLATE_NOOP("PositionGrid", "Bottom")};
    static const char* const columnNames[] = {QT_TRANSLATE_NOOP("PositionGrid", "Left"),
                                              QT_TRANSLATE_NOOP("PositionGrid", "Center"),
                                              QT_TRANSLATE_NOOP("PositionGrid", "Right")};
    //: A cell of the placement grid: %1 its row (Top, Middle, Bottom), %2 its column
    return QCoreApplication::translate("PositionGrid", "%1 %2")
        .arg(QCoreApplication::translate("PositionGrid", rowNames[int(vertical)]),
             QCoreApplication::translate("PositionGrid", columnNames[int(horizontal)]));
}

PositionGrid::PositionGrid(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(cellGap);
    grid->setVerticalSpacing(cellGap);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const TextHorizontal horizontal = columns[std::size_t(c)];
            const TextVertical vertical = rows[std::size_t(r)];
            auto* cell = new PositionCell(this);
            cell->setAccessibleName(positionCellName(horizontal, vertical));
            connect(cell, &QAbstractButton::clicked, this, [this, cell, horizontal, vertical] {
                cell->setChecked(horizontal == horizontal_ &&
                                 vertical == vertical_); // the stored place decides
                Q_EMIT picked(horizontal, vertical);
            });
            grid->addWidget(cell, r, c);
            cells_[indexOf(horizontal, vertical)] = cell;
        }
    setPlace(horizontal_, vertical_);
}

void PositionGrid::setPlace(TextHorizontal horizontal, TextVertical vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    for (std::size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setChecked(i == indexOf(horizontal, vertical));
}

QAbstractButton* PositionGrid::cell(TextHorizontal horizontal, TextVertical vertical) const {
    return cells_[indexOf(horizontal, vertical)];
}

} // namespace nembor
