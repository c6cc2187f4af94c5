#include "settings-kit/RZScrollerRoom.h"

#include <QEvent>
#include <QScrollArea>
#include <QStyle>

namespace nembor {

RZScrollerRoom* RZScrollerRoom::attach(QScrollArea* area, int room) {
    return new RZScrollerRoom(area, room);
}

RZScrollerRoom::RZScrollerRoom(QScrollArea* area, int room) : QObject(area), area_(area), room_(room) {
    if (QWidget* content = area->widget()) base_ = content->contentsMargins();
    area->installEventFilter(this);
    apply();
}

bool RZScrollerRoom::isLegacy(const QScrollArea* area) {
    return area->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, area) == 0;
}

bool RZScrollerRoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::StyleChange) apply();
    return false;
}

void RZScrollerRoom::apply() {
    current_ = isLegacy(area_) ? room_ : 0;
    if (QWidget* content = area_->widget()) {
        QMargins margins = base_;
        if (area_->layoutDirection() == Qt::RightToLeft)
            margins.setLeft(margins.left() + current_);
        else
            margins.setRight(margins.right() + current_);
        content->setContentsMargins(margins);
    }
}

} // namespace nembor
