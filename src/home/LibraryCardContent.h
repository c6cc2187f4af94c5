#pragma once

// What a card of the home window's library shows of its package: title, source line, the detail
// badge (duration or step count), the kind badge, the large symbol shown without a thumbnail, and
// where the thumbnail is read from.
//
// Pure functions; any thread may call them.

#include "model/ProjectLibrary.h"

#include <QString>

#include <functional>
#include <optional>

namespace nembor {

struct LibraryCardContent {
    QString title;                        // a read guide's display title, else the package's
                                          // file name without its extension
    QString sourceLine;                   // the line under the title
    std::optional<QString> detail;        // "2:05", "3 steps"
    std::optional<QString> kindBadge;     // symbol in the top-leading corner
    std::optional<QString> placeholder;   // symbol shown when there is no thumbnail
    std::optional<QString> thumbnailPath; // "thumbnail.jpg" of the package, when one can exist
    bool inCloud = false;
    bool isGuide = false;

    bool operator==(const LibraryCardContent&) const = default;
};

// Whether the package is a guide: its extension is exactly "kavrelguide".
bool isGuidePackage(const QString& url);

// isDownloaded: ProjectLibrary::isDownloaded, or a test's own.
LibraryCardContent
libraryCardContent(const LibraryItem& item,
                   const std::function<bool(const QString&)>& isDownloaded = ProjectLibrary::isDownloaded);

} // namespace nembor
