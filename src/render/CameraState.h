#pragma once

// What the camera shows at one moment: how far the fitted screen is enlarged, the point of the
// recording it centres on, and the zoom effect's tilt, swing and spotlight. A plain value.

namespace nembor {

struct CameraState {
    double zoom = 1;      // scale applied to the fitted screen; 1 = no zoom
    double centerX = 0.5; // the point centred on, in frame fractions with y from the top
    double centerY = 0.5;
    double tiltX = 0;     // degrees of 3D tilt about the vertical axis
    double tiltY = 0;     // degrees of 3D tilt about the horizontal axis
    double swing = 0;     // degrees of rotation in the picture plane
    double spotlight = 0; // how strongly the surroundings of the focus are dimmed; 0 = not at all

    bool operator==(const CameraState&) const = default;
};

} // namespace nembor
