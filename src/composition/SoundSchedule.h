#pragma once

// When the click and key sounds of a recording play: the sound events on the output timeline and
// their spreading over a fixed number of lanes. Pure functions, callable from any thread.

#include "model/SoundEvent.h"

#include <QString>

#include <span>
#include <vector>

namespace nembor {

struct EditMap;
struct PointerLog;

class SoundSchedule {
public:
    // Clicks (any button) and key presses inside the kept ranges, mapped to output time, sorted
    // stably, each with a variant that cycles through the kind's variants and the given signature.
    // Key presses in a range played faster than 2.001 times make no sound.
    static std::vector<SoundEvent> makeEvents(const PointerLog& log, const EditMap& edits, bool clicks,
                                              bool typing, const QString& signature);

    // Spreads events over max(count, 1) lanes: each event goes to the free lane (free from at most
    // its time) that has been free the longest, the lowest on ties, and keeps it for 0.25 s; an
    // event with no free lane is dropped.
    static std::vector<std::vector<SoundEvent>> lanes(std::span<const SoundEvent> events, int count);
};

} // namespace nembor
