#pragma once

// The cut list of a project: trims, split points, left-out segments and segment speeds.
//
// Every time here is a source time, seconds from the start of the recording. The recording itself
// is never changed; the edit map (model/EditMap.h) lays the kept pieces on the output timeline.
// Two times name the same point when they differ by less than sameTime (0.03 s): a `removed` or
// `speeds` entry belongs to the segment whose start lies that close to it.
//
// A plain value: any thread may read it. The editor model changes it on the main thread, wrapping
// each mutating call in one undo step.

#include "model/ClosedRange.h"
#include "platform/core/Json.h"

#include <optional>
#include <vector>

namespace nembor {

struct EditList {
    // The playback speed of the segment that starts at `start`.
    struct Speed {
        double start = 0;
        double speed = 1; // 2 plays the segment twice as fast

        bool operator==(const Speed&) const = default;
    };

    // One piece of the used part of the recording between two neighbouring points.
    struct Segment {
        double start = 0;
        double end = 0;
        bool isRemoved = false;
        double speed = 1;

        bool operator==(const Segment&) const = default;
    };

    // A kept piece of the recording at one speed.
    struct Part {
        double start = 0;
        double end = 0;
        double speed = 1;

        bool operator==(const Part&) const = default;
    };

    static constexpr double sameTime = 0.03;
    static constexpr double minimumSpeed = 0.25;
    static constexpr double maximumSpeed = 16;
    // The shortest used part that the trims leave.
    static constexpr double minimumTrimmedLength = 0.5;

    double trimStart = 0;
    std::optional<double> trimEnd; // absent: the end of the recording
    std::vector<double> splits;    // ascending after split()
    std::vector<double> removed;   // starts of left-out segments
    std::vector<Speed> speeds;     // ascending by start after setSpeed()

    bool operator==(const EditList&) const = default;

    // The segments covering the used part of a recording of `duration` seconds without gaps, in
    // source order. There is always at least one; it has no length when the trims meet.
    std::vector<Segment> segments(double duration) const;
    // The kept segments, touching neighbours of the same speed joined.
    std::vector<Part> keptParts(double duration) const;
    // The kept segments, touching neighbours joined whatever their speed.
    std::vector<ClosedRange> keptRanges(double duration) const;
    // The left-out stretches (neighbouring left-out segments joined) that overlap at least one of
    // the given ranges, in source order; touching at an end is not overlapping.
    std::vector<ClosedRange> removedRanges(double duration, const std::vector<ClosedRange>& touching) const;

    // Adds a split point at t when it lies more than sameTime inside the used part and no split is
    // that close to it; both halves keep the left-out mark and the speed of the segment cut.
    void split(double t, double duration);
    // Sets the speed of the segment starting at t; a speed within 0.001 of 1 leaves no entry,
    // any other is clamped to minimumSpeed-maximumSpeed.
    void setSpeed(double speed, double t);
    // Puts the left-out segment at t back, or leaves the kept segment at t out while another
    // kept segment remains.
    void toggleRemoved(double t, double duration);
    // Moves the trim start (first) and the trim end, keeping at least minimumTrimmedLength between
    // them. The segment the new trim start falls in keeps its left-out mark and speed; a trim end
    // at the end of the recording is stored as absent.
    void setTrim(std::optional<double> start, std::optional<double> end, double duration);
};

QJsonValue toJson(const EditList::Speed& speed);
// "start" and "speed" are required numbers.
JsonResult<EditList::Speed> fromJson(const QJsonValue& value, std::type_identity<EditList::Speed>);

QJsonValue toJson(const EditList& edits);
// Every key is optional. A value of the wrong type under "trimStart", "trimEnd", "splits" or
// "removed" fails the read, but an element of "splits" or "removed" that is not a number is
// dropped alone; "speeds" never fails: a value that is not a list reads as no speeds, and an entry
// that cannot be read is dropped alone.
JsonResult<EditList> fromJson(const QJsonValue& value, std::type_identity<EditList>);

} // namespace nembor
