#include "settings-kit/RZPage.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace nembor {

RZPage::RZPage(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), stack_(new QVBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    stack_->setContentsMargins(20, 6, 14, 18);
    stack_->setSpacing(18);
    stack_->addStretch(1);
    setWidget(content_);
    // Setting the widget turns its background on; the page shows what lies behind it.
    content_->setAutoFillBackground(false);
}

void RZPage::addWidget(QWidget* widget) {
    stack_->insertWidget(stack_->count() - 1, widget);
}

} // namespace nembor
