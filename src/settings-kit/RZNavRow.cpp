#include "settings-kit/RZNavRow.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZAttentionDot.h"
#include "settings-kit/RZSymbolView.h"
#include "settings-kit/RZText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace nembor {

RZNavRow::RZNavRow(const RZSection& section, bool selected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), sectionID_(section.id),
      title_(new RZText(section.title, RZColor::text, rzSystemFont(14))) {
    setText(section.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(new RZSymbolView(section.symbol, 14, RZColor::accent, QSize(17, 17)), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    title_->setElideMode(Qt::ElideRight);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    if (section.attention) {
        // The dot stands 6 pt after the title (the row's 8 pt spacing less a pull of 2).
        row->addSpacing(6);
        dot_ = new RZAttentionDot(*section.attention);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
        if (const auto value = section.attention->accessibilityValue()) rzSetAccessibleValue(this, *value);
    }
    row->addSpacing(8);
    row->addStretch(1);
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    rzSetAccessibleRole(this, QAccessible::Button);
    setAccessibleName(section.title);
    setSelected(selected);
}

void RZNavRow::setSelected(bool selected) {
    selected_ = selected;
    title_->setFont(rzSystemFont(14, selected ? QFont::DemiBold : QFont::Normal));
    rzSetAccessibleSelected(this, selected);
    update();
}

QColor RZNavRow::fillColor() const {
    if (selected_) {
        QColor accent = RZColor::accent.resolve(this);
        accent.setAlphaF(0.16);
        return accent;
    }
    if (hovered_) return RZColor::highlight.resolve(this);
    return Qt::transparent;
}

QSize RZNavRow::sizeHint() const {
    return QSize(layout()->sizeHint().width(), 32);
}

QSize RZNavRow::minimumSizeHint() const {
    return QSize(layout()->minimumSize().width(), 32);
}

void RZNavRow::paintEvent(QPaintEvent*) {
    const QColor fill = fillColor();
    if (fill.alpha() == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, fill);
}

void RZNavRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RZNavRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nembor
