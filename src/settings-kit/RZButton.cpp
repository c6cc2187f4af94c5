#include "settings-kit/RZButton.h"

#include "platform/icons/SystemSymbol.h"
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
constexpr qreal symbolPoints = 14;
constexpr qreal symbolSpacing = 6;
// A colour well's swatch sits this far inside the button's edge.
constexpr qreal swatchInset = 4;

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

void RZButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

void RZButton::setSwatch(std::optional<QColor> color) {
    swatch_ = color;
    update();
}

QRectF RZButton::symbolRect() const {
    if (symbol_.isEmpty()) return {};
    const QRectF content = QRectF(rect()).adjusted(sidePadding, 0, -sidePadding, 0);
    const qreal textWidth = text().isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text());
    const qreal total = symbolPoints + (textWidth > 0 ? symbolSpacing + textWidth : 0);
    const qreal left = content.left() + std::max<qreal>(0, (content.width() - total) / 2);
    return QRectF(left, content.center().y() - symbolPoints / 2, symbolPoints, symbolPoints);
}

QRectF RZButton::swatchRect() const {
    if (!swatch_) return {};
    return QRectF(rect()).adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset);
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
    qreal content = metrics.horizontalAdvance(text());
    if (!symbol_.isEmpty()) content += symbolPoints + (text().isEmpty() ? 0 : symbolSpacing);
    const qreal width = std::ceil(content + 2 * sidePadding);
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
    if (swatch_) {
        // The well's colour, opaque, inside a hairline that keeps a colour like the surface visible.
        const QRectF well = swatchRect();
        const qreal radius = std::max<qreal>(0, cornerRadius - swatchInset);
        QColor color = *swatch_;
        color.setAlphaF(1);
        painter.setPen(QPen(borderColor(), 1));
        painter.setBrush(color);
        painter.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QRectF textRect = bounds.adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding);
    if (!symbol_.isEmpty()) {
        const QRectF at = symbolRect();
        const QPixmap picture = symbolPixmap(symbol_, int(symbolPoints), titleColor(), devicePixelRatioF());
        if (!picture.isNull()) painter.drawPixmap(at.topLeft(), picture);
        textRect.setLeft(at.right() + symbolSpacing);
    }
    if (text().isEmpty()) return;
    painter.setPen(titleColor());
    painter.setFont(font());
    const int alignment = symbol_.isEmpty() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawText(textRect, alignment | Qt::TextSingleLine, text());
}

bool RZButton::hitButton(const QPoint& pos) const {
    return outline(rect()).contains(pos);
}

} // namespace nembor
