#pragma once

// The pure side of the step flight: where a captured step's picture starts and lands on screen,
// the timing of its flight (flying, landing, resting on the card, fading, done), and the reduced
// copy of the picture it flies with. The window that shows it lives with the recording.
//
// Scene coordinates are points of one screen, top-left origin, y downward; screens and capture
// areas are given in global desktop points (Qt's virtual desktop). Plain values; any thread.

#include "model/CaptureAnimationStyle.h"
#include "render/AnimationLayer.h"
#include "render/CaptureAnimationScene.h"

#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

namespace nembor {

// Where one flight plays: its scene, and the screen (global points) the scene lies on.
struct StepFlightScene {
    CaptureAnimationScene scene;
    QRectF screen;
    bool operator==(const StepFlightScene&) const = default;
};

// The scene for a capture `area`, with the card beside the control bar when its frame is given
// and lies on the chosen screen, otherwise in the screen's lower-left corner. The screen is the
// first of `screens` the area meets, else `mainScreen`. Nothing for an area (or its part on the
// screen) of 4 points or less on a side, or without a screen.
std::optional<StepFlightScene> makeStepFlightScene(const QRectF& area, const std::optional<QRectF>& barFrame,
                                                   const std::vector<QRectF>& screens,
                                                   const std::optional<QRectF>& mainScreen);

class StepFlightTimeline {
public:
    enum class Phase { flying, landing, landed, fading, done };

    struct Frame {
        Phase phase = Phase::flying;
        std::vector<AnimationLayer> layers;
        double card = 0; // how visible the landed card is, 0–1
        bool operator==(const Frame&) const = default;
    };

    static constexpr double reducedFlightSeconds = 0.25;
    static constexpr double restSeconds = 0.35;
    static constexpr double fadeSeconds = 0.25;

    StepFlightTimeline(CaptureAnimationStyle style, const CaptureAnimationScene& scene, bool reduced);

    // What stays on the card once landed: the fully opaque photos, and the fully opaque pictures
    // on a full card that are shown whole.
    static std::vector<AnimationLayer> cardLayers(CaptureAnimationStyle style,
                                                  const CaptureAnimationScene& scene, bool reduced);

    // The frame at `t` seconds since the start; records the landing the first time it comes.
    Frame frame(double t);

    // Lands at the next frame (a newer flight started).
    void landNow() { landsNow = true; }
    bool hasLanded() const { return landedAt.has_value(); }

    CaptureAnimationStyle style;
    CaptureAnimationScene scene;
    bool reduced = false;
    std::vector<AnimationLayer> card;
    std::optional<double> landedAt;
    bool landsNow = false;

private:
    std::vector<AnimationLayer> finalLayers() const;
};

// The picture scaled so that its longer side is at most `maxPixels` (premultiplied 32-bit); the
// picture itself when it is small enough; nothing when the smaller picture cannot be made.
std::optional<QImage> downscaleImage(const QImage& picture, int maxPixels);

} // namespace nembor
