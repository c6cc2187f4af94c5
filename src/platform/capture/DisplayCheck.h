#pragma once

// Whether an X display can be reached: $DISPLAY names one and a connection to it succeeds. The
// application's windows need one; this asks before the window system is started, so that a
// missing display gives a sentence instead of an abort.
//
// Threads: any.

namespace nembor {

bool x11DisplayReachable();

} // namespace nembor
