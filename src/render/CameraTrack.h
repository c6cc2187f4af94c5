#pragma once

// The automatic camera: the zooms, the effect that accompanies them and, for vertical and square
// outputs, the reframing. state() evaluates it at a source time; screenLayout() fits the recording
// into the output canvas; viewportCenter() places the zoomed viewport in the canvas.
//
// Plain values and pure functions that allocate nothing; the compositor's frames and the editor
// call them from any thread without locks.

#include "render/CameraState.h"
#include "render/Framing.h"
#include "render/ScreenLayout.h"
#include "model/ZoomEffect.h"
#include "render/ZoomSegment.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace nembor {

struct CameraTrack {
    std::vector<ZoomSegment> segments; // sorted by zoomInStart, not overlapping
    ZoomEffect effect = ZoomEffect::none;
    double strength = 0; // the effect's strength, nominally 0–1
    std::optional<Framing> framing;

    bool operator==(const CameraTrack&) const = default;

    CameraState state(double t) const;

    // The last segment that starts before t, while t is before its zoom-out end; nothing else.
    // Points into segments.
    const ZoomSegment* activeSegment(double t) const;

    // The recording (content) fitted and centred in the canvas inside a margin of padding × the
    // canvas's shorter side.
    static ScreenLayout screenLayout(double canvasWidth, double canvasHeight, double contentWidth,
                                     double contentHeight, double padding);

    // The centre, in canvas pixels (origin bottom-left), of the viewport that zoom z centres on the
    // focus (frame fractions, y from the top), held so that the viewport stays inside the canvas.
    static QPointF viewportCenter(const ScreenLayout& layout, double focusX, double focusY, double zoom);
};

} // namespace nembor
