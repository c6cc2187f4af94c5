#pragma once

// The "Camera Moments" section of the edit page (only with a camera recording): what moments do
// while there are none, one row per moment (its layout, its time span as a button that goes there,
// in the accent colour for the moment last added or gone to, and a menu to move its start or end
// to the playhead or remove it), and "Add at Playhead" with the three layouts.
//
// Threads: main thread only.

#include "model/CameraMoment.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace nembor {

class EditorModel;

QString cameraLayoutSymbol(CameraMoment::Layout layout);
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
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    bool rebuilding_ = false;
};

} // namespace nembor
