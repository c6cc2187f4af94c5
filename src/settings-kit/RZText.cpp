#include "settings-kit/RZText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <QPainter>
#include <cmath>

namespace nembor {

RZText::RZText(const QString& text, const RZDynamicColor& color, const QFont& font, QWidget* parent)
    : QLabel(text, parent), color_(color) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyColor();
}

RZText* RZText::secondary(const QString& text, qreal points, QWidget* parent) {
    auto* label = new RZText(text, RZColor::secondaryText, rzSystemFont(points), parent);
    rzSecondary(label, points);
    return label;
}

void RZText::setColor(const RZDynamicColor& color) {
    color_ = color;
    applyColor();
}

void RZText::setOpacity(qreal opacity) {
    opacity_ = opacity;
    applyColor();
}

QColor RZText::resolvedColor() const {
    QColor c = color_.resolve(this);
    c.setAlphaF(opacity_);
    return c;
}

void RZText::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    if (mode != Qt::ElideNone) setWordWrap(false);
    updateGeometry();
    update();
}

void RZText::setPrefersOneLine(bool prefers) {
    prefersOneLine_ = prefers;
    updateGeometry();
}

QSize RZText::sizeHint() const {
    if (!prefersOneLine_ || !wordWrap()) return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + m.left() + m.right() +
                      2 * margin() + 1;
    return QSize(width, heightForWidth(width));
}

QSize RZText::minimumSizeHint() const {
    if (elide_ == Qt::ElideNone) return QLabel::minimumSizeHint();
    return QSize(0, QLabel::minimumSizeHint().height());
}

void RZText::paintEvent(QPaintEvent* event) {
    if (elide_ == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(resolvedColor());
    painter.setFont(font());
    const QRect area = contentsRect();
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     QFontMetrics(font()).elidedText(text(), elide_, area.width()));
}

void RZText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColor();
}

void RZText::applyColor() {
    const QColor c = resolvedColor();
    if (palette().color(QPalette::WindowText) == c && palette().color(QPalette::Text) == c) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}

void rzSecondary(QWidget* widget, qreal points) {
    widget->setFont(rzSystemFont(points));
    if (auto* text = qobject_cast<RZText*>(widget)) text->setColor(RZColor::secondaryText);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    widget->setSizePolicy(policy);
}

} // namespace nembor
