#include "settings-kit/RZAttentionDot.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZStyle.h"

#include <QPainter>

namespace nembor {

RZAttentionDot::RZAttentionDot(const RZAttention& attention, QWidget* parent) : QWidget(parent) {
    setFixedSize(7, 7);
    if (attention.help) setToolTip(*attention.help);
    rzSetAccessibilityHidden(this);
    rzProbe(this, QStringLiteral("attention"));
    new RZProbeText(this, QStringLiteral("attentionHelp"), attention.help);
    new RZProbeText(this, QStringLiteral("attentionAccessibility"), attention.accessibilityValue());
}

void RZAttentionDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RZColor::attention.resolve(this));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace nembor
