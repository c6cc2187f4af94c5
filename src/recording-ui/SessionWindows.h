#pragma once

// The window layer's session views: the countdown panel, the control bar and the tray item, ready
// to hand to the recording controller at start-up.
//
// Threads: main thread only.

#include "recording/SessionViews.h"

namespace nembor {

class SettingsStore;

// The views; the control bar keeps its position in `settings`, which must outlive them.
SessionViews sessionWindows(SettingsStore& settings);

} // namespace nembor
