#pragma once

// Drawing the camera into the output frame: the picture cropped to its rectangle's shape,
// optionally mirrored, cut with rounded corners, with a white rim and a soft shadow, shrinking
// and fading while it hides. Also the camera's background replacement, with the person found by
// person segmentation.
//
// Rectangles are output pixels with the origin at the bottom-left, y upward.
// Pure functions; any thread. The rim and shadow of the last few bubble places are kept, so a
// bubble that stays still has them drawn once.

#include "model/CameraShape.h"
#include "model/ProjectStyle.h"
#include "model/CameraBackground.h"
#include "render/RenderPlan.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace nembor {

namespace CameraComposite {

// What the camera drawing takes from the project's style.
struct Look {
    bool mirror = false; // the style's cameraMirror
    CameraShape shape = CameraShape::circle;

    // The camera fields of a project style.
    static Look of(const ProjectStyle& style) { return {style.cameraMirror, style.cameraShape}; }
};

// The camera picture `camera` drawn over `below` (a width × height frame) into `rect` with
// corner radius `radius` (or, with `useShape`, the look's shape's radius), at `opacity`, with
// its rim and shadow at `decoration` strength. The camera is drawn into `below` itself when the
// caller hands over the only reference to it (std::move), without copying the frame.
QImage draw(const QImage& camera, QImage below, const Look& look, const QRectF& rect, double radius,
            bool useShape, double width, double height, double opacity, double decoration);

} // namespace CameraComposite

// The camera picture with its background replaced. `original` gives the picture as it is; `blur`
// and `studio` find the person in it (PersonSegmenter: the fast quality for the preview, the
// balanced one for export), soften the mask's edge (a Gaussian of 0.004 × the picture's height) and
// put the person over the picture blurred with a Gaussian of 0.035 × its height (`blur`) or over
// the project's background at the picture's size at output time `time` (`studio`).
// `shownSize`, when given, is the rectangle the camera will be drawn into (CameraComposite::draw
// scales the picture to cover it and shows its centred part of the rectangle's proportions): a
// larger picture is first reduced to what covers it, so a small bubble costs little, and is never
// reduced below the segmentation's own input size, 256 pixels across. The person is found in the
// whole (reduced) picture, but the result is only its part that draw() shows: the centred part of
// the rectangle's proportions, in whole pixels and centred alike, so that draw() shows the same
// pixels of it as of the whole.
// Best effort: a picture of one pixel or less in either direction, networks that cannot be read,
// or any failure gives the picture as recorded (the same QImage), and nothing is reported.
// Any thread; each thread keeps its own networks and working pictures, and the last camera picture
// it segmented: the same picture again (the same pixels, QImage::cacheKey()) at the same size and
// quality reuses its mask, and with `blur` its whole result.
QImage applyCameraBackground(CameraBackground kind, const QImage& camera, const ProjectStyle& style,
                             RenderPlan::Purpose purpose, const std::optional<QString>& wallpaperLocation,
                             double time, std::optional<QSizeF> shownSize = std::nullopt);

} // namespace nembor
