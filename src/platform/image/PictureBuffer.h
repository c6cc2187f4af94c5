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

} // namespace nembor::image
