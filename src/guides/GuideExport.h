#pragma once

// Exporting a guide: prepared, written whole in the staging folder, then put in the place the
// user chose. The earlier export at that place goes to the trash, but only once the new one is
// complete and right beside it; when the trash refuses it, the export fails and the earlier one
// stays where it was. Nothing is ever deleted in its place.
//
// Runs on a background thread on its own copy of the guide; shares nothing.

#include "guides/GuideExportFormat.h"
#include "guides/GuideFailure.h"
#include "model/Guide.h"

#include <QString>

namespace nembor {

// Writes the export of `guide`, whose files lie in the guide folder `folder`, to the file (PDF,
// HTML) or folder (Markdown) `destination`. A Markdown folder's text file takes the folder's whole
// name (less a typed ".md") followed by ".md". A failure leaves the destination as it was; only
// when a file cannot take its name in its own folder after the earlier one went to the trash
// is the earlier one left in the trash.
GuideResult<void> exportGuide(const Guide& guide, const QString& folder, GuideExportFormat format,
                              const QString& destination, const QString& stagingFolder);

} // namespace nembor
