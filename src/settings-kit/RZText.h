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

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    RZDynamicColor color_;
    qreal opacity_ = 1.0;
};

// Gives a widget the secondary-text look (used for footers that the caller builds).
void rzSecondary(QWidget* widget, qreal points);

} // namespace nembor
