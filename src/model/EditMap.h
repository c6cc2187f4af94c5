#pragma once

// The output timeline of a project: the kept pieces of the recording laid end to end between the
// intro and outro cards, with conversions between source and output time.
//
// Built from the edit list whenever a render plan or an export is prepared, never stored. Every
// time it holds (intro, outro, duration and every range field) is a whole number of media ticks
// (ticksPerSecond per second) divided by ticksPerSecond, so that frame times land exactly.
//
// A plain value: any thread may read it. outputTime, sourceTime and rate run for every rendered
// frame; each is a linear walk over the ranges and never allocates.

#include "model/ClosedRange.h"
#include "model/EditList.h"

#include <cstdint>
#include <vector>

namespace nembor {

inline constexpr int ticksPerSecond = 600;

// Seconds as a whole number of media ticks, halves rounded away from zero. A value that is not a
// number gives 0; values beyond about 59,000 years are held at that bound.
std::int64_t roundToTicks(double seconds);

struct EditMap {
    // A kept piece of the recording and where it plays on the output timeline.
    struct Range {
        double start = 0; // source seconds
        double end = 0;
        double outputStart = 0; // output seconds
        double outputLength = 0;
        // Begins exactly where the previous range ends in the source: the junction is only a
        // change of speed, not a cut.
        bool continuesPrevious = false;

        bool operator==(const Range&) const = default;
    };

    // A junction at which the source jumps.
    struct Cut {
        double time = 0;   // output second at which the later range begins
        double from = 0;   // source second at which the earlier range ends
        double to = 0;     // source second at which the later range begins
        double before = 0; // output length of the earlier range
        double after = 0;  // output length of the later range

        bool operator==(const Cut&) const = default;
    };

    std::vector<Range> ranges; // in source order; at least one in a built map
    double intro = 0;          // output length of the intro card, 0 without one
    double outro = 0;          // output length of the outro card, 0 without one
    double duration = 0;       // intro, every range and outro
    std::vector<Cut> cuts;

    // An empty map: no ranges, no length.
    EditMap() = default;
    // The map of `edits` over a recording of `sourceDuration` seconds between cards of the given
    // lengths (negative lengths count as 0). When the edits keep nothing, the map covers the whole
    // recording once at normal speed. Speeds that are not positive numbers play at normal speed.
    EditMap(const EditList& edits, double sourceDuration, double introLength, double outroLength);

    bool operator==(const EditMap&) const = default;

    // The output time of a source time. A time before a kept piece (trimmed or left out) maps to
    // where the next kept piece begins; a time after the last one to the start of the outro.
    double outputTime(double sourceTime) const noexcept;
    // The source time of an output time: inside the intro the first kept source time, inside the
    // outro the last one. An output time at a range's output end belongs to the next range.
    double sourceTime(double outputTime) const noexcept;
    // The effective playback rate at an output time (source seconds per output second after
    // rounding to ticks); 1 over the cards.
    double rate(double outputTime) const noexcept;
    // The intro, the outro and the ranges played more than 2.001 times as fast, as closed
    // output-time ranges in order, touching spans merged.
    std::vector<ClosedRange> cardAndFastSpans() const;
};

} // namespace nembor
