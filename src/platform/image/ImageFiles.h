#pragma once

// Reading and writing picture files.
//
// Any thread may call these; they share no state.

#include "platform/core/Files.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <optional>

namespace nembor {

// The most pixels a picture file may hold to be read: room for the recorder's largest capture
// (8192×4320, 35 million) and tall page screenshots (1440×25000, 36 million) at full size.
inline constexpr qint64 maxPicturePixels = 100'000'000;

// The picture in the file, turned upright by its orientation tag and scaled down (never up) so
// that its longer side is at most maxPixels (0: full size); absent when the file cannot be read
// as a picture. Where the reader can, the picture is decoded at the reduced size.
//
// A picture whose header gives more than maxPicturePixels is refused. Qt's reader bounds what one
// decoding may allocate; a picture that needs more than its default is read with that bound
// raised to what its own header needs (at most the cap's worth), one such picture at a time.
// An SVG drawing that names anything outside itself (an image by path or URL, a linked file, a
// style sheet's import) is refused, and a compressed one too, so a drawing never brings another
// file into the picture. Data embedded in a drawing is drawn only when it is a picture in a format
// that names nothing (PNG, JPEG, GIF, BMP, WebP) or a drawing that passes the same check, to a
// few levels of nesting; compressed or unrecognised data is refused.
std::optional<QImage> loadImageFile(const QString& path, int maxPixels);
// The same for the picture at `relative` below `folder` (a package), opened through
// openInsideFolder: a picture that is a link, or lies in a linked folder, is not read.
std::optional<QImage> loadImageFileInside(const QString& folder, const QString& relative, int maxPixels);

// Encodes the picture in the format ("png", "jpg") in memory, then writes it atomically through
// writeFileAtomically (a link at the path is replaced, never written through), so the old file stays
// whole until the new one is complete. Fails with a sentence when the picture cannot be encoded or
// the file system refuses (with its reason); the temporary file is then removed. `quality` (0-100)
// is the lossy formats' quality, -1 the format's default.
std::expected<void, FileError> writeImageFile(const QImage& image, const QString& path,
                                              const QByteArray& format, int quality = -1);

// The picture as PNG bytes in memory; fails with a sentence when it cannot be encoded.
std::expected<QByteArray, FileError> pngData(const QImage& picture);

} // namespace nembor
