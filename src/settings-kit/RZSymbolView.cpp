#include "settings-kit/RZSymbolView.h"

#include "platform/icons/SystemSymbol.h"

#include <QPainter>

namespace nembor {

RZSymbolView::RZSymbolView(const QString& symbol, int points, const RZDynamicColor& color, QSize frame,
                           QWidget* parent)
    : QWidget(parent), symbol_(symbol), points_(points), color_(color), frame_(frame) {
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RZSymbolView::paintEvent(QPaintEvent*) {
    const QPixmap picture = symbolPixmap(symbol_, points_, color_.resolve(this), devicePixelRatioF());
    if (picture.isNull()) return;
    QPainter painter(this);
    const QPointF origin((width() - points_) / 2.0, (height() - points_) / 2.0);
    painter.drawPixmap(origin, picture);
}

} // namespace nembor
