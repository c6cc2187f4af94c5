#pragma once

// The "Camera Moments" section of the edit page (only with a camera recording): what moments do
// while there are none, one row per moment (its layout, its time span as a button that goes there,
// in the accent colour for the moment last added or gone to, and a menu to move its start or end
// to the playhead or remove it), and "Add at Playhead" with the three layouts.
//
// A row's layout picker shows the layout's symbol alone while closed, so that the row fits the
// inspector's column with a long time span; its list, its help text and what a screen reader
// reads of it give the name.
//
// Threads: main thread only.

#include "model/CameraMoment.h"
#include "window-kit/ItemSymbols.h"

#include <QString>
#include <QWidget>

namespace nembor {

class EditorModel;
class SectionRows;

// "0:10.0 - 0:14.0".
QString cameraMomentTimeText(const CameraMoment& moment);

class CameraMomentSection : public QWidget {
    Q_OBJECT
public:
    explicit CameraMomentSection(EditorModel& model, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildRows();

    EditorModel& model_;
    QWidget* hint_ = nullptr;
    SectionRows* rows_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace nembor
