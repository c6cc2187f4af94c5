#include "editor-ui/ZoomBarTool.h"

#include "editor/EditorModel.h"
#include "editor-ui/ZoomStrip.h"
#include "window-kit/TimeScale.h"

namespace nembor {

ZoomBarTool::ZoomBarTool(ZoomStrip& strip, EditorModel& model, ZoomBarHit hit, QPointF press)
    : strip_(strip), model_(model), hit_(hit), press_(press) {}

ZoomDrag ZoomBarTool::dragAt(ZoomGestureStep::Action action, QPointF point) const {
    const TimeScale& scale = strip_.timeScale();
    ZoomDrag drag;
    drag.id = hit_.id;
    if (action == ZoomGestureStep::Action::move) {
        const double dx = point.x() - press_.x();
        // The translation across the strip's width is the same share of the duration.
        const double shown = scale.duration() / scale.zoom();
        drag.kind = ZoomDrag::Kind::move;
        drag.offset = scale.width() > 1 ? dx / scale.width() * shown : dx * shown;
    } else {
        drag.kind = ZoomDrag::Kind::resize;
        drag.edge = hit_.part == ZoomBarPart::startHandle ? ZoomEdits::Edge::start : ZoomEdits::Edge::end;
        drag.time = scale.timeAtX(point.x());
    }
    return drag;
}

void ZoomBarTool::move(QPointF point) {
    const ZoomGestureStep step = classifyZoomGesture(hit_.part, press_, point, false, started_);
    if (step.action != ZoomGestureStep::Action::move && step.action != ZoomGestureStep::Action::resize)
        return;
    started_ = true;
    strip_.showZoomDrag(dragAt(step.action, point));
}

void ZoomBarTool::release(QPointF point) {
    const ZoomGestureStep step = classifyZoomGesture(hit_.part, press_, point, true, started_);
    strip_.showZoomDrag(std::nullopt);
    const QUuid id = hit_.id;
    switch (step.action) {
    case ZoomGestureStep::Action::tap:
        model_.setSelectedZoomID(id);
        model_.seek(strip_.timeScale().timeAtX(point.x()));
        return;
    case ZoomGestureStep::Action::move: {
        const double offset = dragAt(step.action, point).offset;
        model_.editZooms(
            [&](std::vector<ZoomEdit>& zooms) { zooms = model_.applyZoomDrag(zooms, id, offset); });
        break;
    }
    case ZoomGestureStep::Action::resize: {
        const ZoomDrag drag = dragAt(step.action, point);
        model_.editZooms([&](std::vector<ZoomEdit>& zooms) {
            zooms = model_.applyZoomEdgeDrag(zooms, id, drag.edge, drag.time);
        });
        break;
    }
    case ZoomGestureStep::Action::none:
        return;
    }
    model_.setSelectedZoomID(id);
}

void ZoomBarTool::cancel() {
    strip_.showZoomDrag(std::nullopt);
}

} // namespace nembor
