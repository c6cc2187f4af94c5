#pragma once

// Showing a folder in the desktop's file manager: the freedesktop FileManager1 service over D-Bus
// (ShowFolders), else the folder opened with the desktop's handler for folders. A folder that does
// not exist shows nothing.
//
// Threads: main thread only.

#include <QString>

namespace nembor {

// Gives whether the folder was handed to the desktop.
bool showFolderInFileManager(const QString& folder);

} // namespace nembor
