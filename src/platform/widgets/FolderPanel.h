#pragma once

// A panel in which the user picks one folder (and may make a new one there).
//
// Threads: main thread only; needs a QApplication.

#include "platform/core/FolderPanelRequest.h"

class QWidget;

namespace nembor {

// Shows the panel and returns at once. With a window the panel is modal to that window only,
// otherwise to the whole application. The completion runs when the panel closes, with the chosen
// folder's absolute path, or with nothing when the user cancelled.
void chooseFolder(const FolderPanelRequest& request, QWidget* window, FolderPanelCompletion completion);

} // namespace nembor
