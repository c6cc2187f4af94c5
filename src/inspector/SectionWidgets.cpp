#include "inspector/SectionWidgets.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr int swatchSide = 16;
constexpr int ringRoom = 3;

} // namespace

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    return label;
}

QLabel* sectionNote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(scaledFont(label->font(), 0.85));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    setNoteText(label, text);
    return label;
}

QLabel* sectionHint(const QString& text, QWidget* section) {
    QLabel* hint = sectionNote(text, section);
    hint->setFont(scaledFont(section->font(), 0.95));
    return hint;
}

void setNoteText(QLabel* note, const QString& text) {
    if (note->text() != text) note->setText(text);
    note->setVisible(!text.isEmpty());
}

QVBoxLayout* sectionColumn(QWidget* section, int spacing) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QToolButton* menuButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

QFont equalDigitsFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    bool equal = true;
    for (char digit = '1'; digit <= '9'; ++digit)
        equal = equal && metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
    if (equal) return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0)
        fixed.setPixelSize(font.pixelSize());
    else
        fixed.setPointSizeF(font.pointSizeF());
    fixed.setWeight(font.weight());
    return fixed;
}

SectionRows::SectionRows(int spacing, QWidget* parent) : QWidget(parent) {
    column_ = sectionColumn(this, spacing);
    hide();
}

void SectionRows::clear() {
    for (QWidget* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    hide();
}

void SectionRows::add(QWidget* row) {
    column_->addWidget(row);
    row->show();
    rows_.push_back(row);
    show();
}

std::optional<std::size_t> selectedSwatch(std::span<const RGBA> palette, const RGBA& color) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == color) return i;
    return std::nullopt;
}

ColorSwatch::ColorSwatch(const RGBA& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const QColor shown = color.toQColor();
    setAccessibleName(shown.alpha() == 255 ? shown.name(QColor::HexRgb).toUpper()
                                           : shown.name(QColor::HexArgb).toUpper());
    setCheckable(false);
}

void ColorSwatch::setRinged(bool ringed) {
    if (ringed_ == ringed) return;
    ringed_ = ringed;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize ColorSwatch::sizeHint() const {
    return {swatchSide + 2 * ringRoom, swatchSide + 2 * ringRoom};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle((width() - swatchSide) / 2.0, (height() - swatchSide) / 2.0, swatchSide, swatchSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_.toQColor());
    painter.drawEllipse(circle);
    QColor border = palette().color(QPalette::PlaceholderText);
    border.setAlphaF(0.5f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (ringed_ || hasFocus()) {
        const double width = ringed_ ? 2.5 : 1;
        painter.setPen(QPen(palette().color(QPalette::Highlight), width));
        painter.drawEllipse(circle.adjusted(-ringRoom + width / 2, -ringRoom + width / 2,
                                            ringRoom - width / 2, ringRoom - width / 2));
    }
}

ColorSwatches::ColorSwatches(std::vector<RGBA> palette, std::function<void(const RGBA&)> picked,
                             QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0); // the swatches' ring room keeps them 6 points apart
    for (const RGBA& color : palette_) {
        auto* swatch = new ColorSwatch(color, this);
        connect(swatch, &QAbstractButton::clicked, this, [picked, color] { picked(color); });
        row->addWidget(swatch);
        swatches_.push_back(swatch);
    }
}

void ColorSwatches::showColor(const RGBA& color) {
    const auto selected = selectedSwatch(palette_, color);
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setRinged(selected == i);
}

} // namespace nembor
