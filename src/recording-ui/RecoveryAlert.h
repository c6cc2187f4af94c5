#pragma once

// The questions of the launch's recovery of interrupted sessions, as modal message boxes: one
// offer (its title, message and buttons in order, the first the default) and the failure of a
// chosen save.
//
// Main thread only; needs a QApplication.

#include "recording/SessionRecovery.h"

#include <QString>

class QWidget;

namespace nembor {

SessionRecovery::Answer askAboutInterruptedSession(const SessionRecovery::Offer& offer,
                                                   QWidget* parent = nullptr);
void showRecoveryError(const QString& message, QWidget* parent = nullptr);

} // namespace nembor
