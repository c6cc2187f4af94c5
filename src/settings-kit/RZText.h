#pragma once

// A text in one of the kit's colours, re-coloured whenever the widget's appearance changes.
// `secondary` makes the kit's secondary-text look: the system font at a size, the secondary text
// colour, leading alignment, wrapping instead of truncating, as wide as offered.
//
// Threads: main thread only.

#include "settings-kit/RZStyle.h"

#include <QLabel>

namespace nembor {

class RZText : public QLabel {
    Q_OBJECT
public:
    RZText(const QString& text, const RZDynamicColor& color, const QFont& font, QWidget* parent = nullptr);

    static RZText* secondary(const QString& text, qreal points, QWidget* parent = nullptr);

    void setColor(const RZDynamicColor& color);
    // Opacity of the colour, 0–1.
    void setOpacity(qreal opacity);
    // The colour the text is drawn in now.
    QColor resolvedColor() const;
    // One line cut with an ellipsis when narrower than the text (Qt::ElideNone: Qt's own drawing).
    void setElideMode(Qt::TextElideMode mode);
    // A wrapping text that asks for its whole one-line width and wraps only when given less.
    void setPrefersOneLine(bool prefers);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    RZDynamicColor color_;
    qreal opacity_ = 1.0;
    Qt::TextElideMode elide_ = Qt::ElideNone;
    bool prefersOneLine_ = false;
};

// Gives a widget the secondary-text look (used for footers that the caller builds).
void rzSecondary(QWidget* widget, qreal points);

} // namespace nembor
