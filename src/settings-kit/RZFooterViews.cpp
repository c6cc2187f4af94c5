#include "settings-kit/RZFooterViews.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZStyle.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nembor {

namespace {
constexpr qreal footerIconSize = 16;
constexpr qreal itemSpacing = 6;
constexpr qreal linkInset = 8; // both inside the link and around it
constexpr qreal linkMinimumHeight = 30;
} // namespace

RZCoffeeLink::RZCoffeeLink(RZFooter footer, qreal fontSize, QWidget* parent)
    : QAbstractButton(parent), footer_(std::move(footer)), fontSize_(fontSize) {
    setText(footer_.linkTitle);
    setToolTip(footer_.linkURL.toString());
    setAccessibleName(footer_.linkTitle);
    rzSetAccessibleRole(this, QAccessible::Link);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(footer_.linkURL); });
    rzProbe(this, QStringLiteral("coffee"));
}

QFont RZCoffeeLink::titleFont() const {
    QFont f = rzSystemFont(fontSize_);
    f.setUnderline(hovered_);
    return f;
}

qreal RZCoffeeLink::innerWidth() const {
    return linkInset + footerIconSize + itemSpacing +
           rzTextWidth(footer_.linkTitle, rzSystemFont(fontSize_)) + linkInset;
}

QRect RZCoffeeLink::linkRect() const {
    return QRectF(linkInset, 0, innerWidth(), height()).toAlignedRect();
}

QSize RZCoffeeLink::sizeHint() const {
    const qreal textHeight = QFontMetricsF(rzSystemFont(fontSize_)).height();
    return QSize(int(std::ceil(innerWidth() + 2 * linkInset)),
                 int(std::ceil(std::max({linkMinimumHeight, textHeight, footerIconSize}))));
}

void RZCoffeeLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = RZColor::accent.resolve(this);
    const qreal middle = height() / 2.0;
    const QRectF icon(2 * linkInset, middle - footerIconSize / 2, footerIconSize, footerIconSize);
    if (footer_.linkIcon) {
        painter.save();
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        footer_.linkIcon(painter, icon);
        painter.restore();
    }
    painter.setPen(accent);
    painter.setFont(titleFont());
    const QRectF textRect(icon.right() + itemSpacing, 0, width() - icon.right() - itemSpacing, height());
    painter.drawText(textRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, footer_.linkTitle);
}

void RZCoffeeLink::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RZCoffeeLink::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

RZAppLine::RZAppLine(RZFooter footer, qreal fontSize, QWidget* parent)
    : QWidget(parent), footer_(std::move(footer)), fontSize_(fontSize) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rzSetAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(footer_.appName + QLatin1Char(' ') + footer_.version);
}

QSize RZAppLine::sizeHint() const {
    const QFont font = rzSystemFont(fontSize_);
    const qreal width = 16 + footerIconSize + itemSpacing + rzTextWidth(footer_.appName, font) + itemSpacing +
                        rzTextWidth(footer_.version, font) + 16;
    const qreal height = 6 + std::max(footerIconSize, QFontMetricsF(font).height()) + 12;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void RZAppLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QFont font = rzSystemFont(fontSize_);
    const qreal middle = 6 + (height() - 6 - 12) / 2.0;
    const QRectF icon(16, middle - footerIconSize / 2, footerIconSize, footerIconSize);
    // Asked at every paint, so the icon follows the appearance.
    if (footer_.appIcon) {
        const QPixmap picture = footer_.appIcon(rzIsDark(this));
        if (!picture.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(icon, 4, 4);
            painter.save();
            painter.setClipPath(clip);
            painter.drawPixmap(icon, picture, QRectF(picture.rect()));
            painter.restore();
        }
    }
    const QColor color = RZColor::secondaryText.resolve(this);
    painter.setFont(font);
    painter.setPen(color);
    qreal x = icon.right() + itemSpacing;
    const QRectF line(x, middle - QFontMetricsF(font).height() / 2, width() - x,
                      QFontMetricsF(font).height());
    painter.drawText(line, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, footer_.appName);
    x += rzTextWidth(footer_.appName, font) + itemSpacing;
    QColor faded = color;
    faded.setAlphaF(0.75);
    painter.setPen(faded);
    painter.drawText(QRectF(x, line.top(), width() - x, line.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, footer_.version);
}

} // namespace nembor
