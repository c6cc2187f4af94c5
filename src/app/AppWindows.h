#pragma once

// Plugs the application's windows into the shell: the home window, the help and welcome windows,
// and the project, guide and settings windows, each with what it needs of the others.
//
// Threads: main thread only, before AppShell::start.

namespace nembor {

class AppShell;

void plugInWindows(AppShell& shell);

} // namespace nembor
