#pragma once

#include "platform/core/FolderPanelRequest.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nembor {

class SettingsStore;

// Hands the model the desktop's pieces it asks for from above: the folder panel, the save panels,
// the appearance applier, the library's alert and the alert of a folder that could not be shown.
// Called once at start-up on the main thread, before the shared instances are first used.
void installDesktopServices();

// The name a save panel gives back for a format: its extension added when the name does not
// already end in it (in any case), so "guide" and "guide.v2" become "guide.pdf" and
// "guide.v2.pdf" while "guide.PDF" stays. An empty extension (a folder) changes nothing.
QString completedFileName(const QString& path, const QString& extension);

// The folder a save or folder panel of a kind of file ("PDF", "HTML", "Markdown", "Movie", "GIF",
// "Folder") starts in: the folder last used for that kind (kept in the user defaults across
// starts), else `fallback` (the export folder), else the home folder; a folder that is gone does
// not count.
QString startingFolder(const SettingsStore& defaults, const QString& kind, const QString& fallback);
// Keeps the folder as the last one used for the kind.
void rememberFolder(SettingsStore& defaults, const QString& kind, const QString& folder);
// The kind of file a save panel for the MIME type saves (an empty type: a Markdown folder).
QString saveKind(const QString& mimeType);

// The desktop's save panel for one file of one type (an empty type: any name, such as a folder):
// it starts in the kind's last folder, the typed name gets the type's extension, an existing file
// is confirmed, and the folder is remembered. The completion gets the path, nothing when
// cancelled.
void chooseSaveFile(const QString& suggestedName, const QString& startFolder, const QString& message,
                    const QString& mimeType, QWidget* window,
                    std::function<void(std::optional<QString>)> completion);

// The folder panel: it starts in the request's folder, else in the folder last chosen in a folder
// panel, else in the export folder, else at home; the chosen folder is remembered.
void chooseRememberedFolder(const FolderPanelRequest& request, const QString& exportFolder, QWidget* window,
                            FolderPanelCompletion completion);

// Tells the person that no file manager could show the folder (an alert that names it; returns
// at once).
void alertFolderNotShown(const QString& folder);

} // namespace nembor
