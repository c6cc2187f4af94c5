#pragma once

// Drawing the camera into the output frame: the picture cropped to its rectangle's shape,
// optionally mirrored, cut with rounded corners, with a white rim and a soft shadow, shrinking
// and fading while it hides. Also the camera's background replacement.
//
// Rectangles are output pixels with the origin at the bottom-left, y upward.
// Pure functions; any thread. The rim and shadow of the last few bubble places are kept, so a
// bubble that stays still has them drawn once.

#include "model/CameraShape.h"
#include "model/ProjectStyle.h"
#include "model/CameraBackground.h"

#include <QImage>
#include <QRectF>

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

// The camera picture with its background replaced. Cutting the person out needs person
// segmentation, which this system does not have: every background, original, blur and studio
// alike, leaves the camera picture as recorded (the same result as a failed segmentation).
QImage applyCameraBackground(CameraBackground kind, const QImage& camera);

} // namespace nembor
