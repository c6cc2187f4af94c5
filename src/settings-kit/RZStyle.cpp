#include "settings-kit/RZStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

namespace nembor {

RZTheme& RZTheme::current() {
    static RZTheme theme;
    return theme;
}

RZTheme RZTheme::application() {
    RZTheme theme;
    theme.accent = {0xA85213, 0xF39B48};
    theme.fill = {0xE67928, 0xC15D26};
    theme.onFill = {0x2A1505, 0x000000};
    return theme;
}

bool rzIsDark(const QPalette& palette) {
    const QBrush& window = palette.brush(QPalette::Active, QPalette::Window);
    if (window.style() == Qt::NoBrush) return false;
    return window.color().lightnessF() < 0.5;
}

bool rzIsDark(const QWidget* widget) {
    return widget && rzIsDark(widget->palette());
}

QColor RZDynamicColor::resolve(bool dark) const {
    const RZColorPair p = pair();
    return QColor::fromRgb(QRgb(0xFF000000u | ((dark ? p.dark : p.light) & 0xFFFFFFu)));
}

QFont rzSystemFont(qreal points, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Qt's point is 1/72 inch at 96 dots per inch; the kit's point is one pixel.
    font.setPointSizeF(points * 72.0 / 96.0);
    font.setWeight(weight);
    font.setUnderline(false);
    return font;
}

qreal rzTextWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace nembor
