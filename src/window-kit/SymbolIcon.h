#pragma once

// A named symbol as a QIcon for buttons and menus, drawn in the palette's text colour (and its
// disabled colour for the disabled state). Buttons set it again when the palette changes.
//
// Threads: main thread only.

#include <QIcon>
#include <QPalette>
#include <QString>

namespace nembor {

QIcon symbolIcon(const QString& symbol, const QPalette& palette, int size = 16);

} // namespace nembor
