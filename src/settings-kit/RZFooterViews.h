#pragma once

// The pieces under the sidebar's sections (and under the narrow list of sections, larger):
//
// RZCoffeeLink: the support link, the footer's picture (16 × 16 pt) and title in the accent colour,
// underlined while hovered, never cut; 8 pt in on either side inside and out, at least 30 pt high.
// Opens the footer's address with the desktop's handler. Probe: "coffee".
//
// RZAppLine: the application's icon for the current appearance (16 × 16 pt, 4 pt corners), its
// name and its version at 75 % opacity, in the secondary text colour; 16 pt in on either side, 6 pt
// above and 12 pt below; read as one element.
//
// Threads: main thread only.

#include "settings-kit/RZShellTypes.h"

#include <QAbstractButton>
#include <QWidget>

namespace nembor {

class RZCoffeeLink : public QAbstractButton {
    Q_OBJECT
public:
    RZCoffeeLink(RZFooter footer, qreal fontSize, QWidget* parent = nullptr);

    bool isHovered() const { return hovered_; }
    // The rectangle that takes clicks: the link inside its outer 8 pt inset.
    QRect linkRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return linkRect().contains(pos); }

private:
    QFont titleFont() const;
    qreal innerWidth() const;
    RZFooter footer_;
    qreal fontSize_;
    bool hovered_ = false;
};

class RZAppLine : public QWidget {
    Q_OBJECT
public:
    RZAppLine(RZFooter footer, qreal fontSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RZFooter footer_;
    qreal fontSize_;
};

} // namespace nembor
