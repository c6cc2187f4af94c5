#pragma once

namespace nembor {

// Hands the model the desktop's pieces it asks for from above: the folder panel, the appearance
// applier and the library's alert. Called once at start-up on the main thread, before the shared
// instances are first used.
void installDesktopServices();

} // namespace nembor
