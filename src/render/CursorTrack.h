#pragma once

// The cursor as the renderer draws it: the pointer log's irregular samples turned into an evenly
// spaced path of 120 positions per second of the recording, optionally smoothed by a critically
// damped spring, with the clicks, the cursor-shape changes and the times of user activity beside
// it. Times are source seconds; positions are frame fractions, y downward, as in the pointer log.
//
// A built track is an immutable value. The lookups are pure static functions of their arguments,
// allocate nothing and may be called from any thread without locks.

#include "model/PointerLog.h"

#include <QPointF>

#include <optional>
#include <ranges>
#include <span>
#include <vector>

namespace nembor {

struct CursorTrack {
    static constexpr double samplesPerSecond = 120;

    // One running click ring: where the click was and how far its animation has gone (0–1).
    struct Ripple {
        double x = 0;
        double y = 0;
        double progress = 0;

        bool operator==(const Ripple&) const = default;
    };

    std::vector<double> xs; // cursor x at source time i / 120
    std::vector<double> ys; // cursor y likewise; same length as xs
    std::vector<Click> clicks;
    std::vector<CursorShapeChange> shapeChanges;
    std::vector<double> activity; // sorted times at which the user did something

    CursorTrack() = default;

    // ⌈duration × 120⌉ + 1 positions (a negative or non-finite duration counts as 0), or none when
    // the log has no samples. With raw the positions follow the pointer exactly; otherwise a spring
    // of angular frequency omega (per second) follows it.
    CursorTrack(const PointerLog& log, double omega, bool raw, double duration);

    bool operator==(const CursorTrack&) const = default;

    // The first sample's time, then the time of every sample that moved more than 0.0008 from the
    // sample before it, then every click time; sorted ascending.
    static std::vector<double> activityTimes(std::span<const PointerSample> samples,
                                             std::span<const Click> clicks);

    // Where the cursor aims at time h while sample i is the last one at or before it: between
    // samples less than 0.1 s apart the pointer moves linearly; across a longer gap it rests.
    static QPointF target(std::span<const PointerSample> samples, std::size_t i, double h);

    // The position at t, linear between the samples; times before 0 hold the first position and
    // times past the end the last. Nothing for an empty track.
    static std::optional<QPointF> position(std::span<const double> xs, std::span<const double> ys, double t);

    // The shape index of the last change at or before t; −1 before the first change or without any.
    static int shape(std::span<const CursorShapeChange> shapeChanges, double t);

    // 0–1: how visible an idle cursor still is. It fades out from 1.5 s to 2 s after the last
    // activity and back in over the 0.15 s before the next.
    static double visibility(std::span<const double> activity, double t);

    // 0–1: how far a click presses the cursor in: in over the 0.06 s before a click, out over the
    // 0.22 s after it; the strongest click counts.
    static double pressAmount(std::span<const Click> clicks, double t);

    // The click rings running at t (clicks from 0 to under 0.45 s old), in click order. A lazy
    // view over the clicks: it must not outlive them.
    static auto ripples(std::span<const Click> clicks, double t) {
        return clicks | std::views::filter([t](const Click& c) {
                   const double age = t - c.time;
                   return age >= 0 && age < rippleLength;
               }) |
               std::views::transform([t](const Click& c) {
                   return Ripple{c.x, c.y, (t - c.time) / rippleLength};
               });
    }

    static constexpr double rippleLength = 0.45;
};

} // namespace nembor
