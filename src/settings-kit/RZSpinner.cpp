#include "settings-kit/RZSpinner.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZStyle.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

RZSpinner::RZSpinner(const QString& accessibleName, int size, QWidget* parent)
    : QWidget(parent), size_(size), turn_(new QVariantAnimation(this)) {
    setFixedSize(size_, size_);
    setAccessibleName(accessibleName);
    rzSetAccessibleRole(this, QAccessible::ProgressBar);
    turn_->setStartValue(0);
    turn_->setEndValue(spokes);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int lead = std::min(value.toInt(), spokes - 1);
        if (lead == lead_) return;
        lead_ = lead;
        update();
    });
}

void RZSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    turn_->start();
}

void RZSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    turn_->stop();
}

void RZSpinner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) update();
}

void RZSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = RZColor::secondaryText.resolve(this);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = size_ / 2.0 - 0.5;
    const qreal inner = outer * 0.5;
    const qreal width = std::max(1.5, size_ / 9.0);
    for (int i = 0; i < spokes; ++i) {
        // Spoke 0 points up; the lead is drawn opaque and the ones behind it fade out.
        const int behind = (lead_ - i + spokes) % spokes;
        QColor spoke = colour;
        spoke.setAlphaF(float(1.0 - 0.75 * behind / (spokes - 1)));
        painter.setPen(QPen(spoke, width, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * std::numbers::pi * i / spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * (outer - width / 2));
    }
}

} // namespace nembor
