#include "settings-kit/RZButton.h"

#include "settings-kit/RZStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nembor {

namespace {
constexpr qreal cornerRadius = 9;
constexpr qreal sidePadding = 12;
constexpr qreal verticalPadding = 4;
constexpr int buttonMinimumHeight = 30;

QPainterPath outline(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}
} // namespace

RZButton::RZButton(const QString& title, bool primary, QWidget* parent)
    : QPushButton(title, parent), primary_(primary) {
    setFont(rzSystemFont(14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, false);
}

void RZButton::setPrimary(bool primary) {
    primary_ = primary;
    update();
}

void RZButton::setDestructive(bool destructive) {
    destructive_ = destructive;
    update();
}

QColor RZButton::fillColor() const {
    if (primary_) return RZColor::fill.resolve(this);
    return isDown() ? RZColor::highlight.resolve(this) : RZColor::surface.resolve(this);
}

QColor RZButton::titleColor() const {
    if (primary_) return RZColor::onFill.resolve(this);
    return destructive_ ? RZColor::destructive.resolve(this) : RZColor::text.resolve(this);
}

QColor RZButton::borderColor() const {
    return primary_ ? QColor(Qt::transparent) : RZColor::separator.resolve(this);
}

QSize RZButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const qreal width = std::ceil(metrics.horizontalAdvance(text()) + 2 * sidePadding);
    const qreal height =
        std::max<qreal>(buttonMinimumHeight, std::ceil(metrics.height() + 2 * verticalPadding));
    return QSize(int(width), int(height));
}

void RZButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF bounds = rect();
    painter.fillPath(outline(bounds), fillColor());
    if (!primary_) {
        // A 1 pt line inside the edge.
        painter.setPen(QPen(borderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    painter.setPen(titleColor());
    painter.setFont(font());
    const QRectF textRect = bounds.adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

bool RZButton::hitButton(const QPoint& pos) const {
    return outline(rect()).contains(pos);
}

} // namespace nembor
