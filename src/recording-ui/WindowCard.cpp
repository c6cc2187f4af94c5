#include "recording-ui/WindowCard.h"

#include "settings-kit/RZStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace nembor {

namespace {

constexpr qreal plateRadius = 8;
constexpr qreal plateAspect = 1.6;
constexpr int inset = 8;
constexpr int rowGap = 8;
constexpr int iconSide = 16;
constexpr int iconGap = 6;

QFont calloutFont() {
    return rzSystemFont(12);
}

} // namespace

WindowCard::WindowCard(WindowChoice choice, int width, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)), width_(width) {
    setObjectName(QStringLiteral("windowCard"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(shownTitle());
    setFixedSize(sizeHint());
}

QString WindowCard::shownTitle() const {
    return choice_.title.isEmpty() ? choice_.appName : choice_.title;
}

void WindowCard::setThumbnail(const QPixmap& picture) {
    thumbnail_ = picture;
    update();
}

void WindowCard::setCardWidth(int width) {
    if (width == width_) return;
    width_ = width;
    setFixedSize(sizeHint());
    update();
}

QSize WindowCard::sizeHint() const {
    const int plateHeight = qRound(width_ / plateAspect);
    const int line = std::max(iconSide, QFontMetrics(calloutFont()).height());
    return {width_, plateHeight + rowGap + line};
}

QRectF WindowCard::plateRect() const {
    return QRectF(0, 0, width_, width_ / plateAspect);
}

QColor WindowCard::plateColor() const {
    if (hovering_) {
        QColor accent = RZColor::accent.resolve(this);
        accent.setAlphaF(0.25);
        return accent;
    }
    QColor fill = RZColor::text.resolve(this);
    fill.setAlphaF(0.06);
    return fill;
}

void WindowCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF plate = plateRect();
    QPainterPath path;
    path.addRoundedRect(plate, plateRadius, plateRadius);
    painter.fillPath(path, plateColor());
    if (thumbnail_ && !thumbnail_->isNull()) {
        const QRectF room = plate.adjusted(inset, inset, -inset, -inset);
        QSizeF fitted = thumbnail_->deviceIndependentSize();
        fitted.scale(room.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(room.center());
        painter.drawPixmap(target, *thumbnail_, QRectF(thumbnail_->rect()));
    }

    // The title row, centred under the plate.
    const QFont font = calloutFont();
    const QFontMetrics metrics(font);
    const bool withIcon = choice_.icon && !choice_.icon->isNull();
    const int room = width_ - (withIcon ? iconSide + iconGap : 0);
    const QString title = metrics.elidedText(shownTitle(), Qt::ElideRight, std::max(0, room));
    const int rowWidth = metrics.horizontalAdvance(title) + (withIcon ? iconSide + iconGap : 0);
    const qreal rowTop = plate.bottom() + rowGap;
    const int lineHeight = std::max(iconSide, metrics.height());
    qreal x = (width_ - rowWidth) / 2.0;
    if (withIcon) {
        painter.drawImage(QRectF(x, rowTop + (lineHeight - iconSide) / 2.0, iconSide, iconSide),
                          *choice_.icon);
        x += iconSide + iconGap;
    }
    painter.setFont(font);
    painter.setPen(RZColor::text.resolve(this));
    painter.drawText(QRectF(x, rowTop, width_ - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
}

void WindowCard::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowCard::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nembor
