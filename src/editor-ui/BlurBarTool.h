#pragma once

// A gesture on a hidden-area bar: a drag of the body moves the area in time, a drag of an end
// handle trims it, each from 3 points of movement; the area is stored as it moves, the whole
// drag one undo step, and Escape puts it back. A click on a keyframe diamond selects that
// keyframe and moves the playhead there.

#include "editor-ui/BlurLane.h"
#include "editor-ui/StripTool.h"

namespace nembor {

class EditorModel;
class TimeScale;

// What a click on a keyframe diamond does: selects it (and no zoom) and moves the playhead there.
void selectBlurKeyframe(EditorModel& model, const QUuid& id, double time);

class BlurBarTool : public StripTool {
public:
    BlurBarTool(EditorModel& model, const TimeScale& scale, BlurBarHit hit, QPointF press);
    void move(QPointF point) override;
    void release(QPointF point) override;
    void cancel() override;

private:
    EditorModel& model_;
    const TimeScale& scale_;
    BlurBarHit hit_;
    QPointF press_;
    double startValue_ = 0; // the dragged end's time at the press
    bool dragging_ = false;
};

} // namespace nembor
