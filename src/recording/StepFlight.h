#pragma once

// The on-screen flight of a newly captured guide step: its picture flies from the captured area
// to a small card beside the control bar (or in the screen's lower-left corner), rests there and
// fades away, drawn in a click-through overlay panel above everything else. With the desktop's
// reduced-motion preference the picture only fades in on the card. Where translucent overlays
// cannot be shown (X11 without a compositing manager) there is no flight.
//
// A new flight lands every earlier one still in the air at once; earlier cards keep their rest
// and fade, so several panels may be on screen together. Running flights stay in one
// application-wide list until done.
//
// Main thread only (which runs a Qt event loop).

#include "guides/StepFlightTimeline.h"
#include "model/CaptureAnimationStyle.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace nembor {

class OverlayPanel;

class StepFlight {
public:
    // Margin around the flight's path that the canvas covers, points.
    static constexpr double canvasMargin = 260;
    // About the most pixels one drawn frame holds.
    static constexpr double maxCanvasPixels = 3'000'000;

    // Starts one flight of `picture` (the recorder's reduced copy) from `area` (global desktop
    // points) to the card beside `controlBar` (its frame while it exists and is visible). Does
    // nothing for standard, for an area of 4 points or less on a side, off every screen, or where
    // overlays cannot be shown.
    static void start(CaptureAnimationStyle style, const QImage& picture,
                      const std::optional<QRectF>& controlBar, const QRectF& area);

    // The flights still running, oldest first.
    static std::vector<StepFlight*> active();

    // What the flights read of the desktop; tests replace them.
    struct Environment {
        std::function<double()> clock;                // seconds, monotonic
        std::function<bool()> reducedMotion;          // the desktop asks for less animation
        std::function<bool()> canShowOverlays;        // translucent overlays show as such
        std::function<std::vector<QRectF>()> screens; // global points, the first holds the top bar
        std::function<std::optional<QRectF>()> mainScreen;
    };
    static Environment& environment();

    ~StepFlight();
    StepFlight(const StepFlight&) = delete;
    StepFlight& operator=(const StepFlight&) = delete;

    // The display link's action: advances the flight to the clock's time.
    void tick();

    const StepFlightTimeline& timeline() const { return timeline_; }
    const std::optional<StepFlightTimeline::Frame>& lastFrame() const { return lastFrame_; }
    const OverlayPanel& panel() const { return *panel_; }
    QRect canvas() const { return canvas_; } // points of the flight's screen
    double scale() const { return scale_; }

private:
    StepFlight(const QImage& picture, StepFlightTimeline timeline, QRect canvas, double scale,
               const QRectF& screen);
    void advance();
    void draw(const std::vector<AnimationLayer>& layers);
    void finish();

    QImage picture_;
    StepFlightTimeline timeline_;
    QRect canvas_;
    double scale_ = 1;
    std::unique_ptr<OverlayPanel> panel_;
    std::unique_ptr<QTimer> link_;
    double start_ = 0;
    std::optional<StepFlightTimeline::Frame> lastFrame_;
};

} // namespace nembor
