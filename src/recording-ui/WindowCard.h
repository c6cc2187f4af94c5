#pragma once

// One window of the window picker: a rounded plate (1.6 : 1) showing the window's picture once it
// has arrived, and under it the application's icon (when there is one) and the window's title, or
// the application's name when the title is empty. The plate takes the accent colour at 25 % while
// the pointer is over the card. A click picks the window.
//
// Threads: main thread only.

#include "recording/CaptureSources.h"

#include <QAbstractButton>
#include <QPixmap>

#include <optional>

namespace nembor {

class WindowCard : public QAbstractButton {
    Q_OBJECT

public:
    WindowCard(WindowChoice choice, int width, QWidget* parent = nullptr);

    const WindowChoice& choice() const { return choice_; }
    // The title shown: the window's title, or its application's name when it has none.
    QString shownTitle() const;
    bool hovering() const { return hovering_; }
    bool hasThumbnail() const { return thumbnail_.has_value(); }
    void setThumbnail(const QPixmap& picture);
    void setCardWidth(int width);

    QSize sizeHint() const override;
    // The plate's fill now.
    QColor plateColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF plateRect() const;

    WindowChoice choice_;
    std::optional<QPixmap> thumbnail_;
    bool hovering_ = false;
    int width_;
};

} // namespace nembor
