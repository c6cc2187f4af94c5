#pragma once

// Showing a file in the desktop's file manager: the file manager is asked over D-Bus
// (org.freedesktop.FileManager1 ShowItems) to open the file's folder with the file selected;
// when no file manager answers, the folder is opened with the desktop's default handler.
//
// Threads: main thread only.

#include <QString>

namespace nembor {

// Shows the file (or folder) selected in its folder. False when neither way was available.
bool showInFolder(const QString& path);
// Opens a folder in the file manager.
bool openFolder(const QString& folder);

} // namespace nembor
