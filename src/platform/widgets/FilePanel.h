#pragma once

// A panel in which the user picks one existing file.
//
// Threads: main thread only; needs a QApplication.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace nembor {

struct FilePanelRequest {
    QString title;         // what the choice is for, shown as the panel's title
    QString prompt;        // the text of the button that confirms
    QStringList mimeTypes; // the kinds of file offered
};

// With a window the panel is modal to that window and this returns at once; without one it is
// modal to the whole application and returns when it closes. The completion runs with the chosen
// file's path, or with nothing when the user cancelled.
void chooseFile(const FilePanelRequest& request, QWidget* window,
                std::function<void(std::optional<QString> file)> completion);

} // namespace nembor
