#pragma once

// The editor's time text: minutes, two-digit seconds and tenths ("3:05.2"), of a time in seconds.

#include <QString>

namespace nembor {

// Of max(t, 0) rounded down to tenths.
QString editorTimeText(double seconds);

} // namespace nembor
