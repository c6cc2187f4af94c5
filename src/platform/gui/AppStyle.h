#pragma once

// The application's widget style: Fusion, with one change that the palette alone cannot make. A
// checked button (a segment of a segmented control, a toggled tool button) is filled with the
// palette's highlight and titled in its highlighted text, so the chosen segment stands out in the
// light and the dark appearance alike. Colours are read from the palette the button paints with.
//
// Threads: main thread only, after the application object exists.

class QStyle;

namespace nembor {

// A new instance of the style, for QApplication::setStyle (which takes it over).
QStyle* makeAppStyle();

} // namespace nembor
