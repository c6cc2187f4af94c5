#pragma once

// A prepared guide laid out as a paged PDF document: the logo, title and introduction, then every
// step as a numbered badge with its title, its text and its picture, kept together on a page where
// it fits; page numbers at the foot of every page. Sizes are points (1/72 inch).
//
// Pure (it owns its buffer); any thread.

#include "guides/PreparedGuide.h"

#include <QByteArray>
#include <QSizeF>

namespace nembor {

inline constexpr QSizeF usLetterPage{612, 792};
inline constexpr QSizeF a4Page{595.28, 841.89};

// US Letter where the locale measures in US units, A4 elsewhere.
QSizeF guidePageSize();

// The document, with Title = the guide's title and Creator = "Kavrel Nembor"; empty data when the
// PDF device cannot be made.
QByteArray writeGuidePDF(const PreparedGuide& prepared, double pageWidth, double pageHeight);

// The size at which a step picture of that many pixels is placed: two pixels per point, never
// larger, within the text width and six tenths of a page's usable height.
QSizeF pdfPictureSize(int pixelWidth, int pixelHeight, QSizeF page);

} // namespace nembor
