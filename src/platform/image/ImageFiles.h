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

// The picture in the file, turned upright by its orientation tag and scaled down (never up) so
// that its longer side is at most maxPixels; absent when the file cannot be read as a picture.
// The picture is decoded at the reduced size, so a huge file never needs its full size in memory.
std::optional<QImage> loadImageFile(const QString& path, int maxPixels);

// Writes the picture in the format ("png", "jpg") to a hidden sibling "." + name + ".partial",
// then renames it over the target in one step, so the old file stays whole until the new one is
// complete. Fails with a sentence when the picture cannot be encoded or the file system refuses;
// the temporary file is then removed. `quality` (0-100) is the lossy formats' quality, -1 the
// format's default.
std::expected<void, FileError> writeImageFile(const QImage& image, const QString& path,
                                              const QByteArray& format, int quality = -1);

// The picture as PNG bytes in memory; fails with a sentence when it cannot be encoded.
std::expected<QByteArray, FileError> pngData(const QImage& picture);

} // namespace nembor
