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

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace nembor {

// The alerts, made but not shown. The update alert's buttons are "Update" (default, Return),
// "What’s New" (only with release notes) and "Later" (Escape). With `downloadSite`, for a build
// that cannot install updates itself, it promises no installation: it tells to download the update
// from that site and its first button is "Download".
QMessageBox* makeUpdateAlert(const UpdateManifest& manifest, const QString& runningVersion,
                             const std::optional<QString>& downloadSite = std::nullopt,
                             QWidget* parent = nullptr);
QMessageBox* makeUpToDateAlert(const QString& runningVersion, QWidget* parent = nullptr);
QMessageBox* makeCheckFailedAlert(const QString& siteName, QWidget* parent = nullptr);
// Which choice a closed update alert stands for.
Updates::AlertChoice updateAlertChoice(QMessageBox* alert);

// The prompts that show these alerts; install them with Updates::setPrompts at start-up.
// `canInstall` says whether this build installs updates itself (SelfUpdate::shared().canInstall()
// unless given), asked each time the update alert is shown.
Updates::Prompts updateAlertPrompts(const QString& siteName, std::function<bool()> canInstall = {});

// The menu commands.
QString checkForUpdatesTitle();
// The available-update item's title; none while no update is known.
std::optional<QString> updateAvailableTitle(const Updates& updates);
// "Check for Updates…": a check the user asked for (ignored while one runs).
void checkForUpdatesNow(Updates& updates);
// The available-update item: the update alert for the known manifest.
void showAvailableUpdate(Updates& updates);

} // namespace nembor
