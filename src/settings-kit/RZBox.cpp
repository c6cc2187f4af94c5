#include "settings-kit/RZBox.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

RZSeparator::RZSeparator(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rzSetAccessibilityHidden(this);
    rzProbe(this, QStringLiteral("separator"));
}

void RZSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), RZColor::separator.resolve(this));
}

RZBox::RZBox(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(12, 0, 12, 0);
    layout_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rzProbe(this, QStringLiteral("box"));
}

RZBox::~RZBox() {
    // The rows go with the box; their destruction must not reach the half-destroyed box.
    for (QWidget* row : rows_)
        disconnect(row, nullptr, this, nullptr);
}

void RZBox::addRow(QWidget* row) {
    insertRow(int(rows_.size()), row);
}

void RZBox::insertRow(int index, QWidget* row) {
    if (!row || std::find(rows_.begin(), rows_.end(), row) != rows_.end()) return;
    index = std::clamp(index, 0, int(rows_.size()));
    row->setParent(this);
    rows_.insert(rows_.begin() + index, row);
    row->installEventFilter(this);
    connect(row, &QObject::destroyed, this, [this](QObject* gone) {
        rows_.erase(std::remove(rows_.begin(), rows_.end(), gone), rows_.end());
        relayRows();
    });
    relayRows();
    // A row added to a box that is already on screen shows with it, as a new child would.
    if (isVisible() && !row->testAttribute(Qt::WA_WState_ExplicitShowHide)) row->show();
}

void RZBox::removeRow(QWidget* row) {
    const auto it = std::find(rows_.begin(), rows_.end(), row);
    if (it == rows_.end()) return;
    rows_.erase(it);
    row->removeEventFilter(this);
    disconnect(row, &QObject::destroyed, this, nullptr);
    layout_->removeWidget(row);
    row->setParent(nullptr);
    relayRows();
}

int RZBox::separatorCount() const {
    return int(separators_.size());
}

bool RZBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        if (std::find(rows_.begin(), rows_.end(), watched) != rows_.end()) relayRows();
    }
    return QWidget::eventFilter(watched, event);
}

void RZBox::relayRows() {
    // Rows hidden by their owner count as absent, so they bring no separator.
    std::vector<QWidget*> shown;
    for (QWidget* row : rows_)
        if (!row->isHidden()) shown.push_back(row);
    const std::size_t wanted = shown.empty() ? 0 : shown.size() - 1;
    while (separators_.size() > wanted) {
        delete separators_.back();
        separators_.pop_back();
    }
    while (separators_.size() < wanted)
        separators_.push_back(new RZSeparator(this));
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    std::size_t next = 0;
    for (QWidget* row : rows_) {
        layout_->addWidget(row);
        if (row->isHidden()) continue;
        if (row != shown.back()) {
            RZSeparator* separator = separators_[next++];
            layout_->addWidget(separator);
            separator->show();
        }
    }
}

void RZBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(fill, RZColor::surface.resolve(this));
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.setPen(QPen(RZColor::separator.resolve(this), 1));
    painter.drawPath(border);
}

} // namespace nembor
