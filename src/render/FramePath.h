#pragma once

// The moving crop of a vertical or square output: where the visible part of the recording is
// centred at every moment, following the pointer with a calm spring, the user's frame keyframes,
// or both. Sampled 60 times per second of source time; positions are frame fractions, y downward.
//
// A path is an immutable value; position() allocates nothing and any thread may call it.

#include "model/Keyframe.h"
#include "model/FocusPoint.h"

#include <QPointF>
#include <QSizeF>

#include <span>
#include <vector>

namespace nembor {

struct FramePath {
    static constexpr double samplesPerSecond = 60;

    // At least one sample each, equally many; every x lies in [w/2, 1 − w/2] and every y in
    // [h/2, 1 − h/2] for the visible size (w, h), exactly 0.5 where that half is 0.5 or more.
    std::vector<double> xs{0.5};
    std::vector<double> ys{0.5};
    QSizeF visible{1, 1}; // the visible part as fractions of the recorded frame's sides

    bool operator==(const FramePath&) const = default;

    // ⌈duration × 60⌉ + 1 samples (a negative or non-finite duration counts as 0). With follows
    // the crop follows the raw cursor (xs, ys at 120 per second) once it leaves a dead zone of 0.28
    // of the visible size; the keyframes hold inside their span and hand over within 0.6 s outside.
    static FramePath build(bool follows, const KeyframeTrack<FocusPoint>& keyframes,
                           std::span<const double> cursorXs, std::span<const double> cursorYs,
                           double duration, double visibleWidth, double visibleHeight);

    // The crop centre at t, linear between the samples; the ends hold outside the path.
    QPointF position(double t) const;
};

} // namespace nembor
