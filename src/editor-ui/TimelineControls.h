#pragma once

// The row of controls over the timeline strip: play and pause, the time of the finished video,
// Split, the selection group (Remove Keyframe, Delete Zoom, or Delete/Restore with the speed
// menu), the Add menu, and the status note floating above the row. Every command goes through
// the editor model, so the window's undo takes it back; the shortcuts (Ctrl+B, Ctrl+Backspace,
// Ctrl+T) are the window's actions, which run the same commands.
//
// Threads: main thread only.

#include "editor-ui/ToolbarRules.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace nembor {

class EditorModel;
class StatusNote;

// The commands of the row as plain calls, shared by the buttons and the window's actions.
namespace EditorCommands {
void split(EditorModel& model);
// Ctrl+Backspace: the selected hidden-area keyframe, else the selected zoom, else the selected
// part left out or put back (never the last kept part).
void deleteSelection(EditorModel& model);
void addText(EditorModel& model);
} // namespace EditorCommands

class TimelineControls : public QWidget {
    Q_OBJECT
public:
    TimelineControls(EditorModel& model, StatusNote& note, QWidget* parent = nullptr);

    // The floating note; its parent is the widget the row floats it over.
    QLabel* noteLabel() const { return note_; }
    void placeNote();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshTime();
    void refreshNote();
    void buildSpeedMenu();
    void buildAddMenu();

    EditorModel& model_;
    StatusNote& statusNote_;
    QToolButton* play_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* split_ = nullptr;
    QToolButton* removeKeyframe_ = nullptr;
    QToolButton* deleteZoom_ = nullptr;
    QToolButton* leaveOut_ = nullptr;
    QToolButton* speed_ = nullptr;
    QToolButton* add_ = nullptr;
    QMenu* speedMenu_ = nullptr;
    QMenu* addMenu_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace nembor
