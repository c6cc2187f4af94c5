#pragma once

// The desktop's file manager: showing an item selected in its folder, and opening a folder.
//
// Threads: main thread only. Neither call waits for the file manager.

#include <QString>

#include <functional>

namespace nembor {

// Asks the file manager (org.freedesktop.FileManager1 ShowItems on the session bus) to show the
// item selected in its folder; when no file manager answers, the folder that holds the item
// opens instead. `done` (optional) learns, on the main thread, whether the file manager took it.
// busAddress: the bus to ask (tests run a bus of their own); empty for the session bus.
void showInFileManager(const QString& path, std::function<void(bool shownByFileManager)> done = {},
                       const QString& busAddress = {});

// Opens the folder itself (its contents shown) with the desktop's default handler (xdg-open).
// `done` (optional) learns, on the main thread, whether the handler opened it; when it did not
// (no handler installed, or none for folders), the notice installed below is given the folder.
// Gives whether the folder was handed to the desktop.
bool openFolder(const QString& folder, std::function<void(bool opened)> done = {});

// What the person is told when no file manager and no handler could show a folder (the
// application installs an alert); nothing when none is installed.
void setFolderNotShownNotice(std::function<void(const QString& folder)> notice);

// Shows a folder selected in the file manager, as showInFileManager does; a folder that does not
// exist shows nothing. Gives whether the folder was handed to the desktop.
bool showFolderInFileManager(const QString& folder);

} // namespace nembor
