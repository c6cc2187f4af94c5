#pragma once

// The "Cursor" section of the look page: "Show cursor", its size and smoothing, the click effect,
// hiding when still, leaning, and the highlight with its colour (with opacity) while it is on.
// Every row under "Show cursor" is disabled while the cursor is not shown.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class EditorModel;

class CursorSection : public QWidget {
    Q_OBJECT
public:
    explicit CursorSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    QWidget* rows_ = nullptr;
    QWidget* haloColor_ = nullptr;
};

} // namespace nembor
