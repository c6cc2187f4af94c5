#pragma once

// The frame renderer: the one place where a picture of the output is made. From the untouched
// recording frame, the camera frame, the held frame of a cut transition and the render plan it
// composes one finished output frame: background, cards, the screen scene (zoom, swing, tilt,
// corners, shadow, cursor, motion blur, spotlight), hidden areas and callouts in the recording's
// pixels, the camera, captions, shortcut label and texts, the transition, the logo and the speed
// badge. The preview and every exporter call render().
//
// Pictures are premultiplied 32-bit QImages (QImage::Format_ARGB32_Premultiplied). Geometry
// follows the camera code: output pixels with the origin at the bottom-left, y upward; the
// conversion to QImage rows (top-left, y downward) happens where a picture is drawn.
//
// Threads: the renderer keeps no state between frames and nothing mutable after it is made;
// render() is called from several threads at once (the preview's and every export's frame
// queues). The part renderers that cache pictures guard their caches with their own locks. Frames
// render at once only as far as FrameBudget::shared() allows: a large frame may wait in render()
// for others to finish.

#include "model/BlurRegion.h"
#include "platform/image/PendingPicture.h"
#include "render/CursorArtwork.h"
#include "render/RenderPlan.h"
#include "render/ScreenLayout.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <span>
#include <vector>

namespace nembor {

class FrameRenderer final {
public:
    // The renderer of the process, made once on first use (thread-safe) and never released.
    static const FrameRenderer& shared();

    FrameRenderer();

    const CursorArtwork& cursor() const { return arrow; }
    const CursorArtwork& rippleArtwork() const { return ring; }

    // ---- One frame -------------------------------------------------------------------------

    // The output frame of `plan` at output time `time` (seconds on the output timeline, intro card
    // included), a round(width) × round(height) picture. `source` is the recording's frame at the
    // current source time, `camera` the camera movie's frame, `held` the frozen frame of a cut
    // transition (given only inside a cut window); a null picture stands for a frame not given.
    // The source may still be a decoder's planes: it is converted only as far as the frame needs
    // (a still screen reduced from the planes, a larger one from the part of them that shows).
    // Never fails: without a source frame the background alone is returned.
    // A preview frame smaller than the export's that shows the screen held still is drawn larger,
    // at previewDrawingSize(), and reduced to its size by Lanczos (unless the plan's
    // previewAtExportSize is off): the frame the export makes, with the screen on the same whole
    // pixels and its corners, shadow and text as crisp, as it looks made smaller. Frames in motion (a zoom or
    // pan under way, a moving camera layout), cards and transitions are drawn at their own size: their motion
    // blur would cost too much larger, and the fine detail the larger drawing keeps does not show while the
    // screen moves.
    QImage render(const image::PendingPicture& source, const QImage& camera, const QImage& held,
                  const RenderPlan& plan, double time, double width, double height) const;

    // The longest side of an export's frame that a preview frame is drawn at before it is reduced:
    // the 1080p class, whose cost on one core stays well within a frame's time at 60 frames a
    // second. A larger export's preview is drawn at its own size: a frame drawn at a size between
    // would have other whole-pixel places than the export's, further from it than the preview's.
    static constexpr int largestPreviewDrawing = 1920;

    // The size a preview frame of `wanted` pixels is drawn at, for an export of `output` pixels:
    // the export's frame when it is larger than `wanted` on both sides and its longest side is at
    // most largestPreviewDrawing; otherwise `wanted` itself.
    static QSize previewDrawingSize(QSize output, QSize wanted);

    // Whether the frame at output time `time` shows the screen held still: not a card or a
    // transition, and the camera (zoom, centre, tilt, swing) and the camera layout's screen the
    // same one frame before and after.
    static bool screenHeldStill(const RenderPlan& plan, double time, double width, double height);

    // ---- The screen scene ------------------------------------------------------------------

    // The screen scene (ScreenScene::render) drawn with this renderer's cursor artwork; a
    // background smaller than the frame is stretched over it.
    QImage scene(const image::PendingPicture& source, const RenderPlan& plan, const QImage& background,
                 double sourceTime, double width, double height, double rate) const;

    // ---- Scene overlays --------------------------------------------------------------------

    // `picture` (a recording frame) with the areas active at source time t blurred or pixellated,
    // each inside its rounded rectangle; later areas over earlier ones. Same size as `picture`.
    static QImage hideAreas(std::span<const BlurRegion> areas, const QImage& picture, double sourceTime);

    // The captions, the shortcut label and the visible text overlays at source time t, bottom to
    // top, as one round(width) × round(height) picture; a null QImage when nothing shows.
    static QImage overlays(const RenderPlan& plan, double sourceTime, double width, double height);

private:
    // The frame at exactly width × height, whatever the plan's purpose.
    QImage compose(const image::PendingPicture& source, const QImage& camera, const QImage& held,
                   const RenderPlan& plan, double time, double width, double height) const;

    CursorArtwork arrow;
    CursorArtwork ring;
};

} // namespace nembor
