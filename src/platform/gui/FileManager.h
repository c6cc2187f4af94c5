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

// Opens the folder itself (its contents shown) with the desktop's default handler.
bool openFolder(const QString& folder);

// Shows a folder selected in the file manager, as showInFileManager does; a folder that does not
// exist shows nothing. Gives whether the folder was handed to the desktop.
bool showFolderInFileManager(const QString& folder);

} // namespace nembor
