#pragma once

// A self-running demonstration of a capture animation style: on an 800 × 500 point stage three
// captures (a dragged area, a window under the pointer, the whole screen) fly one after another
// into the same landing card, in a loop. It has no clock: the caller asks for the picture at the
// time elapsed since it started, which may grow without end.
//
// Stage coordinates are points, top-left, y downward. Pure; any thread.

#include "render/AnimationLayer.h"
#include "model/CaptureAnimationStyle.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <variant>
#include <vector>

namespace nembor {

struct AnimationPreview {
    CaptureAnimationStyle style = CaptureAnimationStyle::standard;
    bool reduceMotion = false;

    struct Entry {
        QRectF picture; // the stage rectangle the capture was taken from
        std::vector<AnimationLayer> layers;
        bool operator==(const Entry&) const = default;
    };
    struct Drag {
        QRectF rect; // being dragged out
        bool operator==(const Drag&) const = default;
    };
    struct Hover {
        double alpha = 0; // of the window highlight
        QPointF pointer;
        bool operator==(const Hover&) const = default;
    };
    using Overlay = std::variant<Drag, Hover>;

    struct Frame {
        std::vector<Entry> landed; // oldest first
        std::optional<Entry> flying;
        std::optional<Overlay> overlay;
        bool operator==(const Frame&) const = default;
    };

    static constexpr QRectF draggedArea{174, 132, 452, 160};
    static constexpr QRectF window{161, 61, 478, 373};
    static constexpr QRectF wholeScreen{0, 0, 800, 500};

    // The landing card of a capture of the given size: 112 wide, 24 from the lower-left corner.
    static QRectF landingCard(const QRectF& capture);

    // 0.25 s with reduced motion or for standard, else the style's own duration.
    double flightLength() const;
    // 4.8 s of stage business plus three flights.
    double cycleLength() const;
    // The layers of a capture taken from `source` at `progress`.
    std::vector<AnimationLayer> flightLayers(const QRectF& source, double progress) const;
    // What shows at `time` (seconds since the start; any value, mapped into the loop).
    Frame frame(double time) const;
    // The stage at `time` over `backdrop` (stretched to the stage), `scale` pixels per point;
    // absent when no bitmap can be made.
    std::optional<QImage> image(const QImage& backdrop, double time, double scale) const;
};

} // namespace nembor
