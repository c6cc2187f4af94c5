#include "editor-ui/BlurBarTool.h"

#include "editor/EditorModel.h"
#include "editor-ui/StripLayout.h"
#include "window-kit/TimeScale.h"

#include <cmath>

namespace nembor {

namespace {

constexpr double dragDistance = 3;

} // namespace

void selectBlurKeyframe(EditorModel& model, const QUuid& id, double time) {
    model.setSelectedZoomID(std::nullopt);
    model.setSelectedBlurKeyframe(BlurKeyframeSelection{id, time});
    model.seek(time);
}

BlurBarTool::BlurBarTool(EditorModel& model, const TimeScale& scale, BlurBarHit hit, QPointF press)
    : model_(model), scale_(scale), hit_(hit), press_(press) {
    for (const BlurRegion& area : model.style().blurs)
        if (area.id == hit.id) startValue_ = hit.part == BlurBarPart::end ? area.end : area.start;
}

void BlurBarTool::move(QPointF point) {
    if (hit_.part == BlurBarPart::diamond) return;
    const QPointF moved = point - press_;
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < dragDistance) return;
    if (!dragging_) {
        dragging_ = true;
        model_.beginBlurDrag(hit_.id);
    }
    const double pps = scale_.x(1) - scale_.x(0);
    const double seconds = pps > 0 ? moved.x() / pps : 0;
    switch (hit_.part) {
    case BlurBarPart::body:
        model_.dragBlur(hit_.id, seconds, BlurRegion::Drag::Part::body);
        break;
    case BlurBarPart::start:
        model_.dragBlur(hit_.id, startValue_ + seconds, BlurRegion::Drag::Part::start);
        break;
    case BlurBarPart::end:
        model_.dragBlur(hit_.id, startValue_ + seconds, BlurRegion::Drag::Part::end);
        break;
    case BlurBarPart::diamond:
        break;
    }
}

void BlurBarTool::release(QPointF point) {
    if (hit_.part == BlurBarPart::diamond) {
        if (std::abs(point.x() - press_.x()) >= clickSlop) return;
        selectBlurKeyframe(model_, hit_.id, hit_.keyframeTime);
        return;
    }
    move(point);
    if (dragging_) model_.endBlurDrag(hit_.id);
}

void BlurBarTool::cancel() {
    if (dragging_) model_.cancelBlurDrag(hit_.id);
    dragging_ = false;
}

} // namespace nembor
