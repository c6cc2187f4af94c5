#pragma once

// A named symbol as a QIcon for buttons, list items and menus, drawn in the palette's button text
// colour (and its disabled colour for the disabled state).
//
// The icon follows a change of appearance by itself: while the application's palette stands for
// the appearance the icon was made in, it draws in the colours of the palette it was made from (a
// tinted button's white stays white); once the application has switched to the other appearance,
// it draws in the application palette's colours instead. So an icon made once, when its widget is
// built, never stays black on a dark window. Widgets that tint their icons make them again on
// QEvent::PaletteChange, from their palette in the new appearance, as before.
//
// Threads: main thread only.

#include <QIcon>
#include <QPalette>
#include <QString>

namespace nembor {

// A null icon when the symbol has no drawing.
QIcon symbolIcon(const QString& symbol, const QPalette& palette, int size = 16);

} // namespace nembor
