#pragma once

// The screen scene: the recording as the finished video shows it at one source time, fitted into
// the output, moved by the automatic camera, rounded, shadowed, with the cursor, motion-blurred
// over the shutter and over its background, with the spotlight.
//
// Spaces: the canvas and the output use pixels with the origin at the bottom-left, y upward (the
// camera's math). The screen picture is the recording scaled to the zoomed screen's size, sw × sh
// pixels, kept like every QImage with the origin at its top-left, y downward. Each time sample has
// one mapping of that screen picture onto the output picture (both top-left): an affine transform
// without tilt, a projective one with tilt. Only the part of the screen picture that some sample
// brings into the output is ever made.
//
// Threads: a scene keeps no state between calls; render() may run on several threads at once. The
// working pictures of scenes with several samples come from the shared ScratchPool.

#include "platform/image/PendingPicture.h"
#include "render/CursorArtwork.h"
#include "render/RenderPlan.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <vector>

namespace nembor {

class ScreenScene final {
public:
    // A scene drawing the cursor with the built-in `arrow` and click `ripple`, which must outlive it.
    ScreenScene(const CursorArtwork& arrowArtwork, const CursorArtwork& rippleArtwork)
        : arrow(arrowArtwork), ripple(rippleArtwork) {}

    // The recording as the finished video shows it at source time `sourceTime`, in a
    // round(width) × round(height) picture: hidden areas and callouts applied in the recording's
    // pixels, fitted inside the padding, moved by the automatic camera, rounded, shadowed, with
    // the cursor, motion-blurred over the shutter interval, over `background` (a null QImage: no
    // background, the corners stay transparent; a smaller picture is stretched over the frame,
    // bilinear, pixel centres kept) and with the spotlight. `rate` is source seconds
    // per output second (1 for a held frame). A still screen reduced by Lanczos is reduced from
    // the source's planes when it still has them.
    QImage render(const image::PendingPicture& source, const RenderPlan& plan, const QImage& background,
                  double sourceTime, double width, double height, double rate) const;

    // The camera at one time of a scene: canvas points (origin bottom-left) to output points.
    struct Pose {
        double zoom = 1;
        QPointF focus;        // F, canvas pixels
        double tiltX = 0;     // degrees
        double tiltY = 0;     // degrees
        QTransform transform; // T: canvas points to output points (both bottom-left, y upward)
        double distance = 1;  // D, the perspective distance
    };

    // A canvas point seen through a pose, with perspective when a tilt is not 0.
    static QPointF project(QPointF point, const Pose& pose);

    // How many time samples motion blur draws: 1 unless the displacement exceeds 3 pixels per
    // 1080 of the shorter side (at least 3 pixels), then at most `cap`.
    static int motionSampleCount(int cap, double displacement, double width, double height);

    // The middles of `count` equal slices of `span` centred on `centre`; the centre alone below 2.
    static std::vector<double> motionSampleTimes(int count, double centre, double span);

    // A white rounded rectangle of `size` (rounded up to whole pixels) with corner `radius`
    // (negative counts as 0), as an alpha mask picture whose origin is the rectangle's corner.
    static QImage roundedMask(QSizeF size, double radius);

    // The picture scaled by s: a plain smooth scale from 0.8 up, Lanczos below.
    static QImage scaled(const QImage& picture, double s);

private:
    const CursorArtwork& arrow;
    const CursorArtwork& ripple;
};

} // namespace nembor
