#pragma once

// What the row of editing commands over the timeline shows and allows, worked out from the editor
// model without widgets: the form of the selection group, the leave-out button's title and
// whether it may act, the speed menu's label and which of its items are on, and which Add items
// are there. The row builds itself from this; tests check it as a table.

#include "editor/EditorModel.h"

#include <QString>

namespace nembor {

struct ToolbarState {
    enum class Selection { blurKeyframe, zoom, segment };

    bool canSplit = false;
    Selection selection = Selection::segment;
    // The leave-out button: "Delete" or "Restore".
    bool segmentRemoved = false;
    bool leaveOutEnabled = false;
    // The speed menu.
    bool isListening = false;
    double speed = 1;         // of the selected segment; 1 without one
    bool speedPicker = false; // a kept segment is selected
    bool resetSpeeds = false; // some segment plays at another speed
    // The Add menu.
    bool addKeyframe = false;
    bool addCameraMoment = false;

    static ToolbarState of(const EditorModel& model);

    QString leaveOutTitle() const;
    QString leaveOutSymbol() const;
    // "Listening", "Speed", or the speed such as "2×".
    QString speedTitle() const;
    QString speedSymbol() const;
};

// The time text of the row: the playhead and the length of the finished video.
QString playbackTimeText(double outputTime, double outputDuration);

} // namespace nembor
