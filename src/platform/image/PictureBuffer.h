#pragma once

// The one pixel format of the picture toolkit: 32-bit premultiplied ARGB (QImage's
// Format_ARGB32_Premultiplied, bytes B, G, R, A in memory on little-endian machines). Every
// operation of this folder takes any QImage, converts it once when it is in another format,
// and returns pictures in this format.
//
// All functions are pure and may be called from any thread at once.

#include <QImage>
#include <QSize>

namespace nembor::image {

inline constexpr QImage::Format pictureFormat = QImage::Format_ARGB32_Premultiplied;

// The picture in the toolkit's format: the same (shared, not copied) QImage when it already is.
QImage toPictureFormat(const QImage& picture);

// A fully transparent picture of the given size (a null QImage for an empty size).
QImage transparentPicture(QSize size);

// For callers that make a picture every frame: makes `into` a picture of `size` in pictureFormat
// with undefined pixels, keeping its memory when it already has that size and format and shares
// its pixels with no other QImage (a shared one is left to its other owners); false, with `into`
// null, for an empty size or without memory.
bool reusePicture(QImage& into, QSize size);

// `picture`'s pixels in `into`, whose memory is kept as reusePicture() keeps it; false, with
// `into` null, for a null picture or without memory. `into` must not hold `picture`'s pixels.
bool copyPicture(const QImage& picture, QImage& into);

// Makes every operation of this folder run wholly on the thread that calls it, never handing
// parts of one picture to the image library's own worker threads: callers that render several
// frames at once, one per thread, already keep the cores busy, and the hand-offs (whose workers
// wait by spinning) only cost them. Process-wide; call once at start-up, from any thread.
void keepWorkOnCallingThreads();

} // namespace nembor::image
