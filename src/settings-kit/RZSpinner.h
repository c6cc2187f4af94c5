#pragma once

// The kit's busy sign: twelve spokes around an empty centre, in the secondary text colour, the
// brightest one turning once a second while the sign is shown. It stands still at its first frame
// while animations are held (its turn is an animation). Assistive technologies see a busy progress
// bar with the name given.
//
// Threads: main thread only.

#include <QWidget>

class QVariantAnimation;

namespace nembor {

class RZSpinner : public QWidget {
    Q_OBJECT
public:
    explicit RZSpinner(const QString& accessibleName, int size = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(size_, size_); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int spokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int size_;
    int lead_ = 0; // the spoke drawn brightest
    QVariantAnimation* turn_ = nullptr;
};

} // namespace nembor
