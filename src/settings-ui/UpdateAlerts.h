#pragma once

// What the person sees of the update checker outside the Settings window: the three alerts (an
// update is available, up to date, the check failed), which the checker shows through its
// prompts, and the two menu commands of the application menu ("Update Available: Nembor 2.4…"
// while an update is known, and "Check for Updates…", disabled while a check runs). The
// application declares the menu actions and calls these.
//
// The alerts are application-modal message boxes opened without a nested event loop; each prompt's
// completion runs when its alert has closed.
//
// Threads: main thread only.

#include "services/Updates.h"

#include <QString>

#include <optional>

class QMessageBox;
class QWidget;

namespace nembor {

// The alerts, made but not shown. The update alert's buttons are "Update" (default), "What’s New"
// (only with release notes) and "Later" (Escape).
QMessageBox* makeUpdateAlert(const UpdateManifest& manifest, const QString& runningVersion,
                             QWidget* parent = nullptr);
QMessageBox* makeUpToDateAlert(const QString& runningVersion, QWidget* parent = nullptr);
QMessageBox* makeCheckFailedAlert(const QString& siteName, QWidget* parent = nullptr);
// Which choice a closed update alert stands for.
Updates::AlertChoice updateAlertChoice(QMessageBox* alert);

// The prompts that show these alerts; install them with Updates::setPrompts at start-up.
Updates::Prompts updateAlertPrompts(const QString& siteName);

// The menu commands.
QString checkForUpdatesTitle();
// The available-update item's title; none while no update is known.
std::optional<QString> updateAvailableTitle(const Updates& updates);
// "Check for Updates…": a check the user asked for (ignored while one runs).
void checkForUpdatesNow(Updates& updates);
// The available-update item: the update alert for the known manifest.
void showAvailableUpdate(Updates& updates);

} // namespace nembor
