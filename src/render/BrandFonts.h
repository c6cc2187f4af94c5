#pragma once

// The fonts that texts, captions, cards and buttons are drawn in, and the font families a user
// may choose as the brand or project font.
//
// Sizes are in points, and the renderers draw at 72 dots per inch, so a point is one output
// pixel: measure and draw with `pointCanvas` (or a picture made by `newTextPicture`) as the paint
// device. Weights are on the scale -1 (thinnest) to 1 (heaviest) with 0 regular.
//
// fontForFamily keeps no state and may be called from any thread; brandFontFamilies reads the
// installed families and is called when a settings or inspector view is made.

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace nembor {

// Weights on the -1 to 1 scale.
inline constexpr double fontWeightRegular = 0.0;
inline constexpr double fontWeightMedium = 0.23;
inline constexpr double fontWeightSemibold = 0.3;
inline constexpr double fontWeightBold = 0.4;

// The font of `family` at `size` points and `weight`; the system font of that size and weight when
// the family is absent, empty or not installed (the font found must carry exactly that family name).
QFont fontForFamily(const std::optional<QString>& family, double size, double weight);

// The offered families that are installed, in the order of the offer. The offer is eleven
// families that the application's font packages install: "Lato", "URW Gothic", "Nimbus Sans",
// "Open Sans", "Linux Biolinum O", "Caladea", "EB Garamond", "Linux Libertine O", "Roboto Slab",
// "Courier Prime", "DejaVu Sans Mono".
QStringList brandFontFamilies();

// The offered families, whether installed or not, in their order.
const QStringList& offeredFontFamilies();

// The offered families that appear in `installed`, in the order of the offer.
QStringList offeredFamiliesAmong(const QStringList& installed);

// A paint device at 72 dots per inch on which one point of a font is one pixel, for measuring.
// Any thread may use it (it is never drawn into).
const QPaintDevice& pointCanvas();

// A transparent picture in the picture toolkit's format, at 72 dots per inch.
QImage newTextPicture(int width, int height);

} // namespace nembor
