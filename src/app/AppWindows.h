#pragma once

// Plugs the application's windows into the shell: the home window, the help and welcome windows,
// and the project, guide and settings windows, each with what it needs of the others.
//
// Threads: main thread only, before AppShell::start.

namespace nembor {

class AppShell;
class SingleInstance;

void plugInWindows(AppShell& shell);
// The update installer's panel and alert, and the application's answers when the installed
// version needs this run to end: whether it may quit now, and the relaunch (handing over the
// single-instance name when there is one).
void plugInUpdates(SingleInstance* instance);

} // namespace nembor
