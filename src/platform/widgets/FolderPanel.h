#pragma once

// A panel in which the user picks one folder (and may make a new one there).
//
// Threads: main thread only; needs a QApplication.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nembor {

struct FolderPanelRequest {
    QString startFolder; // empty: the desktop's default place
    QString prompt;      // the text of the button that confirms
    QString message;     // what the choice is for, shown in the panel
};

using FolderPanelCompletion = std::function<void(std::optional<QString> folder)>;

// Shows the panel and returns at once. With a window the panel is modal to that window only,
// otherwise to the whole application. The completion runs when the panel closes, with the chosen
// folder's absolute path, or with nothing when the user cancelled.
void chooseFolder(const FolderPanelRequest& request, QWidget* window, FolderPanelCompletion completion);

} // namespace nembor
