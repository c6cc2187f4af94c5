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
    theme.accent = themePair(ThemeRole::appAccentStrong);
    theme.fill = themePair(ThemeRole::appAccent);
    theme.onFill = {0x2A1505, 0x000000};
    return theme;
}

bool rzIsDark(const QPalette& palette) {
    return themeIsDark(palette);
}

bool rzIsDark(const QWidget* widget) {
    return widget && rzIsDark(widget->palette());
}

QColor RZDynamicColor::resolve(bool dark) const {
    const RZColorPair p = pair();
    return themeColorOf(dark ? p.dark : p.light);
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
