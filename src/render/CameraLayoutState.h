#pragma once

// The arrangement of screen and camera in the output frame at one instant, and the camera
// moments that switch it over time: the bubble over the screen (no moment), the camera filling
// the frame, camera and screen side by side, or no camera. Near a moment's start and end the
// arrangement blends smoothly into the next one.
//
// Rectangles are output pixels with the origin at the bottom-left of the frame, y upward.
// Plain values and pure functions; layoutOf, layoutAt and blend allocate nothing and are called
// for every frame from any thread without locks.

#include "model/CameraShape.h"
#include "model/ProjectStyle.h"
#include "model/CameraMoment.h"

#include <QRectF>

#include <optional>
#include <span>
#include <vector>

namespace nembor {

struct CameraLayoutState {
    QRectF screen;           // where the screen picture goes
    QRectF camera;           // where the camera goes
    double cornerRadius = 0; // of the camera's rounded mask
    double decoration = 0;   // 0–1: strength of the camera's ring and shadow
    double visible = 0;      // 0–1: how much the camera shows

    bool operator==(const CameraLayoutState&) const = default;

    // From one state to another at progress p (0–1, eased with smootherstep). A camera that is
    // hidden on one side takes the other side's rectangle, so that it fades and scales in place.
    static CameraLayoutState blend(const CameraLayoutState& from, const CameraLayoutState& to, double p);

    // The state of a layout in a width × height frame; the bubble is the camera bubble's
    // rectangle. Without a layout (no moment) the bubble shows when showCamera is on.
    static CameraLayoutState of(std::optional<CameraMoment::Layout> layout, double width, double height,
                                const QRectF& bubble, CameraShape shape, bool showCamera);
};

// The moments sorted by start (stable), clamped into 0…duration with the end not before the
// start, each start moved past the previous kept moment's end; moments then shorter than 0.5 s
// are dropped.
std::vector<CameraMoment> normalized(std::span<const CameraMoment> moments, double duration);

// The layout of the first moment with start ≤ t < end; nothing when no moment covers t.
std::optional<CameraMoment::Layout> layoutOf(std::span<const CameraMoment> moments, double t);

// The arrangement at source time t, blending over up to 0.3 s on each side of a boundary where
// the layout changes (less around short moments).
CameraLayoutState layoutAt(std::span<const CameraMoment> moments, double t, double width, double height,
                           const QRectF& bubble, CameraShape shape, bool showCamera);

// The same with the camera shape and showCamera of a project style.
inline CameraLayoutState layoutAt(std::span<const CameraMoment> moments, const ProjectStyle& style, double t,
                                  double width, double height, const QRectF& bubble) {
    return layoutAt(moments, t, width, height, bubble, style.cameraShape, style.showCamera);
}

} // namespace nembor
