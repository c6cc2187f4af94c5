#pragma once

// The zoom selected on the timeline: its own depth, whether it follows the clicks inside it or
// shows a fixed area (chosen on the zoom-area picture), its time range, and "Delete Zoom". Each
// change hands a changed copy of the zoom to the editor model.
//
// Threads: main thread only.

#include "model/ZoomEdit.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QToolButton;

namespace nembor {

class EditorModel;
class LabeledSlider;
class ZoomAreaPicker;

// The focus "Fixed" gives a zoom: its own when it has one, else where the automatic camera points
// for it now (the plan segment starting at the zoom's start), else the centre.
FocusPoint fixedFocus(const EditorModel& model, const ZoomEdit& zoom);
// "0:03.2 - 0:06.0".
QString zoomRangeText(const ZoomEdit& zoom);
// The caption under the picture.
QString zoomFocusCaption(bool fixed);

class SelectedZoomSection : public QWidget {
    Q_OBJECT
public:
    explicit SelectedZoomSection(EditorModel& model, QWidget* parent = nullptr);
    ZoomAreaPicker* picker() const { return picker_; }

private:
    void refresh();

    EditorModel& model_;
    ZoomEdit zoom_;
    LabeledSlider* depth_ = nullptr;
    QButtonGroup* focus_ = nullptr;
    ZoomAreaPicker* picker_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* range_ = nullptr;
};

} // namespace nembor
