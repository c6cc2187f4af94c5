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
    // transition (given only inside a cut window); a null QImage stands for a frame not given.
    // Never fails: without a source frame the background alone is returned.
    QImage render(const QImage& source, const QImage& camera, const QImage& held, const RenderPlan& plan,
                  double time, double width, double height) const;

    // ---- The screen scene ------------------------------------------------------------------

    // The screen scene (ScreenScene::render) drawn with this renderer's cursor artwork; a
    // background smaller than the frame is stretched over it.
    QImage scene(const QImage& source, const RenderPlan& plan, const QImage& background, double sourceTime,
                 double width, double height, double rate) const;

    // ---- Scene overlays --------------------------------------------------------------------

    // `picture` (a recording frame) with the areas active at source time t blurred or pixellated,
    // each inside its rounded rectangle; later areas over earlier ones. Same size as `picture`.
    static QImage hideAreas(std::span<const BlurRegion> areas, const QImage& picture, double sourceTime);

    // The captions, the shortcut label and the visible text overlays at source time t, bottom to
    // top, as one round(width) × round(height) picture; a null QImage when nothing shows.
    static QImage overlays(const RenderPlan& plan, double sourceTime, double width, double height);

private:
    CursorArtwork arrow;
    CursorArtwork ring;
};

} // namespace nembor
