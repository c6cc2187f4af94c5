#pragma once

// Pictures on the desktop's clipboard: image data, or else a picture file it names.
//
// Threads: main thread only (the clipboard belongs to the GUI thread).

#include <QImage>

#include <optional>

namespace nembor {

// The picture on the clipboard: its image data, or else the first local picture file it names;
// none when it holds neither.
std::optional<QImage> clipboardPicture();

// Whether the clipboard holds something clipboardPicture() makes a picture from, found without
// decoding it (a file is recognised by its first bytes).
bool clipboardHoldsPicture();

} // namespace nembor
