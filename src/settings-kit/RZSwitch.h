#pragma once

// The kit's switch: a 30 × 18 pt capsule track (fill colour when on, switch-off colour when off)
// with a 14 pt knob 2 pt from the leading edge when off and 14 pt when on, padded to 34 × 28 pt,
// all of which takes clicks. A click or the space key toggles the value and eases the knob over
// 0.15 s; a value set from outside moves the knob at once. Half opacity and deaf to clicks when
// disabled. Its label is not drawn (the row shows it) but names it for assistive technologies.
//
// Threads: main thread only.

#include <QAbstractButton>

class QVariantAnimation;

namespace nembor {

class RZSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit RZSwitch(QWidget* parent = nullptr);

    static constexpr int animationMilliseconds = 150;

    // The knob's distance from the track's leading edge now, in points (2 off, 14 on).
    qreal knobOffset() const { return knobOffset_; }
    // The knob's frame and the track's frame in the widget.
    QRectF knobRect() const;
    QRectF trackRect() const;
    QColor trackColor() const;

    QSize sizeHint() const override { return QSize(34, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    static qreal offsetFor(bool on) { return on ? 14.0 : 2.0; }
    // Sends the knob to the end of the current value, easing it there or at once.
    void moveKnob(bool animated);
    QVariantAnimation* animation_;
    qreal knobOffset_ = 2.0;
    bool animateNextChange_ = false;
};

} // namespace nembor
