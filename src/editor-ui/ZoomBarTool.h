#pragma once

// A gesture on a zoom bar: a click selects the zoom and moves the playhead to the pointer; a drag
// of the body moves the zoom and a drag of an end handle makes it longer or shorter. The lane
// shows the result live from the strip's zoom drag; the release stores it as one change of the
// zoom list (one undo step) and selects the zoom; Escape drops it and nothing is stored.

#include "editor-ui/StripTool.h"
#include "editor-ui/ZoomLane.h"

namespace nembor {

class EditorModel;
class ZoomStrip;

class ZoomBarTool : public StripTool {
public:
    ZoomBarTool(ZoomStrip& strip, EditorModel& model, ZoomBarHit hit, QPointF press);
    void move(QPointF point) override;
    void release(QPointF point) override;
    void cancel() override;

private:
    // The drag a pointer at `point` makes for an action of the gesture.
    ZoomDrag dragAt(ZoomGestureStep::Action action, QPointF point) const;

    ZoomStrip& strip_;
    EditorModel& model_;
    ZoomBarHit hit_;
    QPointF press_;
    bool started_ = false;
};

} // namespace nembor
