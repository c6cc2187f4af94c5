#pragma once

// Named symbols ("chevron.right", "gearshape", ...) drawn in one colour. Each name maps to a
// freedesktop icon name; when the desktop's icon theme has that icon it is used, otherwise one of
// our own small drawings, otherwise nothing (an empty picture).
//
// Threads: main thread only (icon themes and pixmaps belong to the GUI thread).

#include <QColor>
#include <QPixmap>
#include <QString>

namespace nembor {

// Makes the Adwaita icon theme (which the application installs with its dependencies) the one the
// symbols come from when the desktop names no theme of its own, and its fallback otherwise.
void useAdwaitaIconTheme();

// The freedesktop icon name that stands for a symbol; the symbol itself when it has no entry.
QString freedesktopIconName(const QString& symbol);

// Whether we carry a drawing of our own for the symbol.
bool hasOwnSymbolDrawing(const QString& symbol);

// The symbol as a square picture of `size` pixels at the device pixel ratio, every drawn pixel in
// `color` (its alpha kept from the drawing). Null when neither the theme nor we have it.
QPixmap symbolPixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace nembor
