#pragma once

// When this application's own overlays (the step flight) were on screen, on the capture clock
// (CLOCK_MONOTONIC seconds). An X display grab sees every window, ours included, so a consumer
// that must never show them (the guide's step pictures) asks whether a frame was taken while one
// was visible, and leaves that frame out.
//
// A shown overlay counts from `settleSeconds` before it was shown (a frame is stamped with its
// tick, a little before its picture is read) until `settleSeconds` after it was hidden (the
// compositor drawing the screen again without it). Process-wide; any thread;
// guarded by one lock.

#include <cstdint>

namespace nembor::OwnOverlays {

inline constexpr double settleSeconds = 0.1;

// Notes an overlay as shown from `time` on; gives the token that ends it.
std::uint64_t shown(double time);
// Notes the overlay as hidden at `time`; an unknown or ended token changes nothing.
void hidden(std::uint64_t token, double time);
// True when an overlay was, or may still have been, on screen at `time`.
bool coveredAt(double time);
// Forgets everything (tests).
void reset();

} // namespace nembor::OwnOverlays
