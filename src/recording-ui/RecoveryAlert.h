#pragma once

// The questions of the launch's recovery of interrupted sessions, as modal message boxes: one
// offer (its title, message and buttons in order, the first the default) and the failure of a
// chosen save.
//
// Main thread only; needs a QApplication.

#include "recording/SessionRecovery.h"

#include <QString>

#include <functional>

class QWidget;

namespace nembor {

SessionRecovery::Answer askAboutInterruptedSession(const SessionRecovery::Offer& offer,
                                                   QWidget* parent = nullptr);
void showRecoveryError(const QString& message, QWidget* parent = nullptr);

// The launch's offer of every interrupted session in the shared staging folder, asked with the
// boxes above; saved guides move through the shared recording controller, the shared library
// reloads, and the saved package opens with the opener of its kind. `done` runs at the end.
void offerInterruptedSessions(std::function<void(const QString&)> openProject,
                              std::function<void(const QString&)> openGuide, std::function<void()> done = {});

} // namespace nembor
