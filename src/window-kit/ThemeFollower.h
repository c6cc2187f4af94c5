#pragma once

// Keeps one palette role of a widget at a theme role's colour in the appearance the widget is
// shown in. The colour is set again whenever the widget's own palette changes, which happens after
// the appearance's palette has reached it (a window's change event comes before its children's
// palettes are brought up to date, so a colour worked out there for a child is the old one).
//
// Threads: main thread only.

#include "platform/gui/Theme.h"

#include <QPalette>

class QWidget;

namespace nembor {

void followThemeColor(QWidget* widget, QPalette::ColorRole role, ThemeRole themeRole);

} // namespace nembor
