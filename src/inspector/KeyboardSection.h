#pragma once

// The "Keyboard" section of the text page: "Show keyboard shortcuts" when the recording recorded
// shortcuts, else a note that says how to record them.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class EditorModel;

class KeyboardSection : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardSection(EditorModel& model, QWidget* parent = nullptr);
};

} // namespace nembor
