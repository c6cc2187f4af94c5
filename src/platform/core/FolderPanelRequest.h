#pragma once

// What a folder panel is asked to show, and how it answers. Plain values, so code that asks for a
// folder need not know which panel shows it.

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

// A panel that shows the request (modal to the window when one is given) and calls the
// completion when it closes.
using FolderPanelFunction = std::function<void(const FolderPanelRequest&, QWidget*, FolderPanelCompletion)>;

} // namespace nembor
