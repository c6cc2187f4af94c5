#pragma once

// The scheduling priority of background work, so that long work on every core leaves the window's
// thread the processor whenever it wakes.

namespace nembor {

// Lowers the calling thread's scheduling priority by ten steps of niceness (at most to the
// lowest). Threads it starts afterwards (a decoder's own threads, a worker pool created from it)
// inherit the lower priority. Failing to lower it is harmless and ignored.
void lowerCurrentThreadPriority();

} // namespace nembor
