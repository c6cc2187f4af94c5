#pragma once

// Pictures that FFmpeg's converters write into. libswscale's vector code stores whole vectors: at a
// width whose line does not fill its last vector it writes up to 60 bytes past the line's end, so a
// picture laid out as tightly as QImage lays out its own is overrun by that much after its last
// line, onto whatever the heap placed next. A padded picture keeps QImage's own layout (the same
// bytes per line, so callers see an ordinary picture) over memory that starts on a 64-byte boundary
// and holds paddedPictureTail spare bytes after the last line.
//
// Threads: any. The memory goes back to the heap when the picture's last copy is dropped.

#include "platform/image/PictureBuffer.h"

#include <QImage>
#include <QSize>

#include <cstddef>

namespace nembor::image {

// What FFmpeg asks of memory it writes into: its start aligned for its widest vectors, and room for
// one more vector after the end of the last line.
inline constexpr std::size_t paddedPictureAlignment = 64;
inline constexpr std::size_t paddedPictureTail = 64;

// A picture of `size` in `format` with undefined pixels over padded memory; a null picture for an
// empty size or when there is no memory.
QImage paddedPicture(QSize size, QImage::Format format = pictureFormat);

} // namespace nembor::image
