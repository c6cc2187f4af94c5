#pragma once

// The application's widget style: Fusion, with two changes that the palette alone cannot make. A
// checked button (a segment of a segmented control, a toggled tool button) is filled with the
// palette's highlight and titled in its highlighted text, so the chosen segment stands out in the
// light and the dark appearance alike. A check box's rim is drawn in the theme's control outline,
// which stands out from every surface of the window (Fusion derives it from the window colour,
// which leaves it invisible on a dark window). Colours are read from the palette the control
// paints with.
//
// Threads: main thread only, after the application object exists.

class QStyle;

namespace nembor {

// A new instance of the style, for QApplication::setStyle (which takes it over).
QStyle* makeAppStyle();

} // namespace nembor
