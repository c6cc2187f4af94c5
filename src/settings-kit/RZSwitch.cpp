#include "settings-kit/RZSwitch.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZStyle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace nembor {

namespace {
// The track sits inside 2 pt of padding left and right and 5 pt above and below.
constexpr QRectF trackFrame(2, 5, 30, 18);
constexpr qreal knobSize = 14;

QEasingCurve easeOut() {
    // The standard ease-out timing curve: control points (0, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
} // namespace

RZSwitch::RZSwitch(QWidget* parent) : QAbstractButton(parent), animation_(new QVariantAnimation(this)) {
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    animation_->setDuration(animationMilliseconds);
    animation_->setEasingCurve(easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knobOffset_ = value.toReal();
        update();
    });
    rzSetAccessibleRole(this, QAccessible::CheckBox);
}

QRectF RZSwitch::trackRect() const {
    return trackFrame;
}

QRectF RZSwitch::knobRect() const {
    const QRectF track = trackRect();
    return QRectF(track.left() + knobOffset_, track.center().y() - knobSize / 2, knobSize, knobSize);
}

QColor RZSwitch::trackColor() const {
    return isChecked() ? RZColor::fill.resolve(this) : RZColor::switchOff.resolve(this);
}

void RZSwitch::nextCheckState() {
    // A click or a key press toggles through here; QAbstractButton does not call checkStateSet for
    // those, so the knob is moved here, towards the value the toggle (and anyone answering it)
    // left.
    animateNextChange_ = true;
    QAbstractButton::nextCheckState();
    animateNextChange_ = false;
    moveKnob(true);
}

void RZSwitch::checkStateSet() {
    moveKnob(animateNextChange_);
}

void RZSwitch::moveKnob(bool animated) {
    const qreal target = offsetFor(isChecked());
    if (animated && animation_->state() == QAbstractAnimation::Running &&
        animation_->endValue().toReal() == target)
        return;
    animation_->stop();
    if (animated && knobOffset_ != target) {
        animation_->setStartValue(knobOffset_);
        animation_->setEndValue(target);
        animation_->start();
    } else {
        knobOffset_ = target;
    }
    update();
}

void RZSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = trackRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QRectF knob = knobRect();
    // A faint shadow half a point below the knob.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18));
    painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.25, -0.25, 0.25, 0.25));
    painter.setBrush(RZColor::surface.resolve(this));
    painter.drawEllipse(knob);
}

} // namespace nembor
