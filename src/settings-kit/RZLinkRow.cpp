#include "settings-kit/RZLinkRow.h"

#include "platform/icons/SystemSymbol.h"
#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace nembor {

namespace {
constexpr int linkPadding = 8;
constexpr int linkMinimumHeight = 30;
constexpr int symbolSize = 11;
constexpr int symbolSpacing = 8;
} // namespace

RZLinkRow::RZLinkRow(const QString& title, std::optional<QString> symbol, std::function<void()> action,
                     QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(title);
    setFont(rzSystemFont(15));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    rzSetAccessibleRole(this, QAccessible::Link);
}

QFont RZLinkRow::titleFont() const {
    QFont f = font();
    f.setUnderline(hovered_);
    return f;
}

QSize RZLinkRow::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal width = metrics.horizontalAdvance(text());
    if (symbol_) width += symbolSpacing + symbolSize;
    const qreal height = std::max<qreal>(linkMinimumHeight, metrics.height()) + 2 * linkPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize RZLinkRow::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void RZLinkRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF content = QRectF(rect()).adjusted(0, linkPadding, 0, -linkPadding);
    if (symbol_) {
        const QPixmap picture =
            symbolPixmap(*symbol_, symbolSize, RZColor::secondaryText.resolve(this), devicePixelRatioF());
        const QRectF symbolRect(content.right() - symbolSize, content.center().y() - symbolSize / 2.0,
                                symbolSize, symbolSize);
        if (!picture.isNull()) painter.drawPixmap(symbolRect.topLeft(), picture);
        content.setRight(symbolRect.left() - symbolSpacing);
    }
    painter.setFont(titleFont());
    painter.setPen(RZColor::accent.resolve(this));
    const QString shown = QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void RZLinkRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RZLinkRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nembor
