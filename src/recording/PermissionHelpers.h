#pragma once

// Helpers behind the permission notices' buttons. Main thread only.

namespace nembor {

// An X11 session lets every program read the screen: there is no screen-recording permission
// page to open, so this does nothing.
void openScreenRecordingSettings();

// Starts a new instance of the application with the same arguments, then quits this one once the
// launch was tried, whether it worked or not. Needs a QCoreApplication.
void relaunchApp();

} // namespace nembor
