#pragma once

// The files of a guide folder: a guide package of its own ("<UUID>.kavrelguide") or the "Guide"
// folder of a project package. Layout:
//   guide.json      the Guide record
//   Images/         one PNG per step picture, named "<UUID>.png"; steps may share a file
//   Assets/         the logo, "logo-<8 hex digits>.png"
//   thumbnail.jpg   the first step picture with its crop and marks, small
//
// Names read from "guide.json" are used only when they are one plain file name; any other name
// counts as a missing file. No link is followed: a guide folder that is itself a link (a project's
// "Guide" leading elsewhere) is neither read, written nor cleaned, and within the folder a file or
// subfolder that is a link counts as missing (a write replaces a link to a file, never its target). No state
// and no locks: any thread, as long as two threads do not write the same file at once.

#include "guides/GuideFailure.h"
#include "model/Guide.h"

#include "platform/core/Files.h"
#include "platform/image/ImageFiles.h" // pngData, loadImageFile, writeImageFile

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <optional>

namespace nembor {

inline const QString guideDocumentName = QStringLiteral("guide.json");
inline const QString guideImagesFolderName = QStringLiteral("Images");
inline const QString guideAssetsFolderName = QStringLiteral("Assets");
inline const QString guideThumbnailName = QStringLiteral("thumbnail.jpg");
inline const QString guidePackageExtension = QStringLiteral("kavrelguide");

// A new, empty package folder named by a new UUID inside the staging folder, with its "Images".
std::expected<QString, FileError> makeGuidePackage(const QString& stagingFolder);

// Writes "guide.json" atomically, making the folder when missing; the old file stays whole when
// encoding or writing fails.
std::expected<void, FileError> saveGuide(const Guide& guide, const QString& folder);

// Writes the guide as a new package at `package`, where nothing may stand yet and which may not be
// `fromFolder` or lie in it (links and ".." resolved): its "guide.json", the pictures and the logo it
// names that `fromFolder` holds, and its thumbnail. A failure removes what was made of it.
std::expected<void, FileError> saveGuidePackageCopy(const Guide& guide, const QString& fromFolder,
                                                    const QString& package);

// Reads "guide.json" of a folder.
GuideResult<Guide> loadGuide(const QString& folder);

// Writes the picture as a new PNG in "Images" and returns its file name. `quality` (0-100, -1 the
// writer's default) trades size for speed: the higher, the less the PNG is compressed.
std::expected<QString, FileError> storeStepPicture(const QImage& picture, const QString& folder,
                                                   int quality = -1);

// Reads the picture file the user chose (scaled down to 1200 pixels on its longer side) and writes
// it as the guide's new logo in "Assets"; returns its file name. An unreadable file fails with
// GuideError::unreadableImage.
GuideResult<QString> storeGuideLogo(const QString& pictureFile, const QString& folder);

// Writes "thumbnail.jpg" from the first step that has a picture, or removes it when that picture
// is gone or no step has one. Failures leave the old thumbnail and are not reported.
void writeGuideThumbnail(const Guide& guide, const QString& folder);

// Removes the files of "Images" that no step names and those of "Assets" that are not the logo,
// hidden leftovers included. Failures are ignored.
void removeUnusedGuideFiles(const QString& folder, const Guide& guide);

// The path of a step picture or of the logo, when the stored name is one plain file name of a
// regular file in the package's folder for it, and no link is on the way.
std::optional<QString> guideImagePath(const QString& folder, const QString& name);
std::optional<QString> guideAssetPath(const QString& folder, const QString& name);

// A step picture or the logo read as loadImageFile does (maxPixels on its longer side, 0 for full
// size), opened with no link followed on the way; nothing when it cannot be read.
std::optional<QImage> loadGuideImage(const QString& folder, const QString& name, int maxPixels);
std::optional<QImage> loadGuideAsset(const QString& folder, const QString& name, int maxPixels);

} // namespace nembor
