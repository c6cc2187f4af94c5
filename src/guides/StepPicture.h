#pragma once

// Finished step pictures: the marks of a step painted onto its screenshot, the crop cut out and
// the result scaled down. The guide thumbnail, the step list previews, the exports and the video
// maker all draw a step this way.
//
// Pure functions (the canvas excepted, which belongs to the caller); any thread.

#include "model/GuideAnnotation.h"
#include "model/GuideStep.h"
#include "model/RGBA.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

namespace nembor {

// A transparent canvas of the toolkit's premultiplied format; absent when either side is not
// positive, the picture would be unreasonably large or memory runs out.
std::optional<QImage> makeGuideCanvas(int width, int height);

// A canvas holding its own copy of the picture, ready for marks; absent as for makeGuideCanvas.
std::optional<QImage> guideCanvasWith(const QImage& picture);

// Paints the marks onto a canvas that already holds the picture at full size: redactions first
// (opaque, whole pixels, without smoothing), then highlights, click rings and arrows, each pass in
// list order, so a later kind always lies over an earlier one whatever the list order.
void drawAnnotations(const std::vector<GuideAnnotation>& annotations, QImage& canvas, const RGBA& accent);

// The unit of every line width on a picture: a 400th of its shorter side, at least 2 pixels.
double markUnit(int width, int height);

// The whole pixels of `crop` (fractions, y downward; absent: the whole picture) on a picture of
// `size`: grown outward to whole pixels and kept inside the picture; when that leaves less than a
// pixel either way, the whole picture.
QRect visiblePixels(const std::optional<GuideRect>& crop, QSize size);

// The step's crop of the picture with all its marks at full size; absent when a canvas cannot be
// made. A crop that misses the picture entirely shows the whole picture.
std::optional<QImage> markedAndCropped(const GuideStep& step, const QImage& picture, const RGBA& accent);
// The picture resized to `size` (Lanczos), or as it is when it has that size already.
std::optional<QImage> resizedStepPicture(const QImage& picture, QSize size);

// The step's crop of the picture with all its marks, scaled down (never up) so that its longer
// side is about maxPixels; absent when a canvas cannot be made.
std::optional<QImage> renderStepPicture(const GuideStep& step, const QImage& picture, int maxPixels,
                                        const RGBA& accent);

} // namespace nembor
