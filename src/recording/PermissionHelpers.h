#pragma once

// Helpers behind the permission notices' buttons. Main thread only.

#include <QString>

namespace nembor {

// An X11 session lets every program read the screen: there is no screen-recording permission
// page to open, so this does nothing.
void openScreenRecordingSettings();

// Starts a new instance of the running executable, directly (no shell) and without arguments,
// then quits this one, but only when the new instance has started: when it cannot be started,
// this instance keeps running and false is returned. Needs a QCoreApplication.
bool relaunchApp();
// The same with another program (tests).
bool relaunchApp(const QString& program);

} // namespace nembor
