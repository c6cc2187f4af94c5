#pragma once

// One zoom of the automatic camera: the picture eases in toward a point, holds there (gliding to
// later clicked points), and eases back out. Also the timing that the project's zoom depth and
// speed give, and the two planners that turn clicks or the user's own zooms into a list of zooms.
//
// Every time is source seconds of the recording; every point is in frame fractions, y downward.
// Plain values and pure functions: any thread may call them. The four evaluations (amount,
// focusAt, motionWeight, swingWeight) allocate nothing; they run for every output frame.

#include "model/PointerLog.h"
#include "model/ZoomEdit.h"
#include "model/FocusPoint.h"

#include <span>
#include <vector>

namespace nembor {

// How long the parts of a zoom last, derived from the zoom depth and speed. The defaults are the
// timing of depth 2 at the slowest speed.
struct ZoomTiming {
    double depth = 2;           // magnification of automatic zooms and of manual zooms without their own
    double lead = 1.32;         // the zoom starts this long before its first click
    double ramp = 2.2;          // length of the ease-in and of the ease-out
    double hold = 1.6;          // full zoom holds this long after the last click
    double panLead = 1.1;       // a later click's glide starts this long before it
    double panLength = 1.76;    // length of a glide
    double gap = 0.6;           // with hold + ramp + lead, the click distance that starts a new zoom
    double panThreshold = 0.12; // distance (at magnification 2) below which a click causes no glide

    bool operator==(const ZoomTiming&) const = default;
};

struct ZoomSegment {
    // A glide of the focus inside one zoom, toward a later clicked point.
    struct Pan {
        double start = 0;
        double duration = 0;
        FocusPoint from;
        FocusPoint to;

        bool operator==(const Pan&) const = default;
    };

    // zoomInStart ≤ zoomInEnd ≤ zoomOutStart ≤ zoomOutEnd; both ramps have the same length.
    double zoomInStart = 0;
    double zoomInEnd = 0;
    double zoomOutStart = 0;
    double zoomOutEnd = 0;
    double scale = 1;               // magnification at full zoom, above 1.001
    FocusPoint focus;               // where the zoom points at its start, each component in 0–1
    std::vector<Pan> pans;          // in ascending start
    std::vector<double> clickTimes; // the clicks the zoom covers, ascending

    bool operator==(const ZoomSegment&) const = default;

    // The timing of a depth and a speed (nominally 0–1; 0 or less is the slowest).
    static ZoomTiming timing(double depth, double speed);

    // Zooms toward the clicks that lie in 0…duration: clicks close in time share one zoom that
    // glides between them. Sorted by zoomInStart, never overlapping. Empty when the duration is
    // not above 0 or the depth not above 1.001.
    static std::vector<ZoomSegment> automatic(std::span<const Click> clicks, const ZoomTiming& timing,
                                              double duration);

    // One zoom per edit (in order of start) whose part within 0…duration lasts at least 0.1 s and
    // whose depth is above 1.001. An edit without its own focus points at its first covered click
    // and glides to the later ones, or, without clicks, at the cursor (xs, ys: 120 positions per
    // second) when it is fully zoomed in, or at the middle when there is no cursor.
    static std::vector<ZoomSegment> manual(std::span<const ZoomEdit> edits, std::span<const Click> clicks,
                                           const ZoomTiming& timing, std::span<const double> xs,
                                           std::span<const double> ys, double duration);

    // How far the zoom has gone in at t: 0 outside, easing to 1 over the zoom-in (overshooting
    // above 1 with a spring value above 0), 1 while held, easing back to 0 over the zoom-out.
    double amount(double t, double spring) const;

    // The point zoomed toward at t, moved along the glides.
    FocusPoint focusAt(double t, double spring) const;

    // 0–1: how much the camera moves at t, largest in the middle of a ramp or a glide.
    double motionWeight(double t) const;

    // −1…1: the direction and amount of sideways motion at t.
    double swingWeight(double t) const;
};

} // namespace nembor
