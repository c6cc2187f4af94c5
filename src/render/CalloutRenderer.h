#pragma once

// Draws a project's callouts onto the recorded picture of one frame, before zooms apply, so they
// stick to the recorded content. Sizes are points of the recorded screen times the recording's
// pixels per point, so callouts look alike on recordings of any density.
//
// Geometry is worked out in frame pixels with the origin at the bottom-left, y upward (a callout
// point (x, y), y downward in fractions, lies at (W·x, H·(1 − y))) and converted where it is drawn.
//
// Each callout but a spotlight is rasterised once per appearance, frame size and scale and kept
// in a shared cache; frames then only place, scale, fade and mask cached pictures. A spotlight is
// made anew every frame.
//
// Threads: every function may run on several threads at once. The cache's lock is held for one
// lookup or one store, never while drawing; two threads may draw the same callout and the later
// store wins.

#include "model/Callout.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <optional>
#include <span>

namespace nembor {

namespace CalloutRenderer {

// A rasterised callout: `image` covers `extent` (frame pixels, bottom-left origin), and `anchor`
// (same space) is the centre it scales about.
struct Drawn {
    QImage image;
    QRect extent;
    QPointF anchor;
};

// When an insertion finds more entries than this, the cache is emptied first.
inline constexpr std::size_t cacheLimit = 200;

// The picture (W × H pixels) with every callout that shows at source time `time` drawn over it,
// in list order; `scale` is the recording's pixels per point.
QImage composite(std::span<const Callout> callouts, const QImage& picture, double time, double scale);

// How strongly the callout shows at source time `time`: 0 outside start...end (or when start is
// not before end), fading in over the first moments and out over the last.
double opacity(const Callout& callout, double time);

// The callout's picture from the cache, drawn and stored when missing; absent when nothing can
// be drawn (never stored then, so it is tried again).
std::optional<Drawn> cachedImage(const Callout& callout, int width, int height, double scale);

// Draws one callout for a width × height frame; absent for a spotlight and whenever there is
// nothing sensible to draw.
std::optional<Drawn> rasterize(const Callout& callout, int width, int height, double scale);

// The number of pictures in the shared cache, and emptying it (for measurements).
std::size_t cacheCount();
void clearCache();

} // namespace CalloutRenderer

} // namespace nembor
