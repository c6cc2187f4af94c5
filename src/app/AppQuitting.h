#pragma once

// What the application answers when an installed update needs it to quit: whether it may quit
// now, and the start of the installed program in place of this run; and the one relaunch of this
// run's own program that every Restart button uses.
//
// It may quit unless something would be lost: a capture that is running, paused or being saved,
// or an export (a video, a GIF, a guide's export, or a video made from a guide) still being written.
// The relaunch gives the single-instance name up first, so the new run becomes the application
// instead of handing its launch to this one while it ends.
//
// Threads: main thread only.

#include "recording/SessionControls.h"
#include "services/SelfUpdate.h"

#include <QString>

class QWidget;

#include <functional>

namespace nembor {

class SingleInstance;

bool mayQuitForUpdate(RecordingPhase capture, bool exportRunning);

// Whether a project or guide of an open window is being exported or made into a video.
bool exportRunning();

// Quit: ends the run at once, unless an export is running (`running`, exportRunning() unless set);
// then it asks first, in a window-modal question over `window`, and ends only when the person
// chooses to stop the export. `quit` ends the run (QCoreApplication::quit unless set).
void quitAskingFirst(QWidget* window, std::function<bool()> running = {}, std::function<void()> quit = {});

struct QuitChecks {
    std::function<RecordingPhase()> capturePhase; // the shared recording controller's unless set
    std::function<bool()> exportRunning;          // exportRunning() unless set
};

struct Relauncher {
    SingleInstance* instance = nullptr; // the name to hand over; none without one
    // Starts the program with no arguments; the process's own start unless set.
    std::function<bool(const QString& program)> start;
    // Ends this run once the event loop is reached; QCoreApplication::quit unless set.
    std::function<void()> quit;
};

// Starts `program` and ends this run; false (and nothing ends) when it could not be started.
bool relaunchInto(const QString& program, const Relauncher& relauncher);

// How this run starts a program in its place: the single-instance name to hand over (set at start),
// the start and the end of this run (the process's own unless set; tests set theirs).
Relauncher& appRelauncher();
// Starts this run's own program again, without arguments, in its place (relaunchInto with
// appRelauncher()): what every Restart button does. False, and this run goes on, when it could not
// be started.
bool relaunchApp();

SelfUpdate::Quitting updateQuitting(QuitChecks checks, Relauncher relauncher);

} // namespace nembor
