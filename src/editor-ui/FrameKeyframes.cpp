#include "editor-ui/FrameKeyframes.h"

#include "editor/EditorModel.h"
#include "window-kit/TimeScale.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr double dragDistance = 3;

bool isCrop(const std::optional<FrameShape>& shape) {
    return shape == FrameShape::vertical || shape == FrameShape::square;
}

} // namespace

FocusPoint frameDragTarget(FocusPoint start, QSizeF extent, QPointF translation, QSizeF overlay) {
    const double w = overlay.width() <= 1 ? 1 : overlay.width();
    const double h = overlay.height() <= 1 ? 1 : overlay.height();
    return {start.x - extent.width() * translation.x() / w, start.y - extent.height() * translation.y() / h};
}

QRectF frameDiamondBox(double time, const TimeScale& scale, double laneTop) {
    return {scale.x(time) - 6, laneTop, 12, 16};
}

std::optional<FrameKeyframeHit> frameKeyframeAt(const ProjectStyle& style, const TimeScale& scale,
                                                double laneTop, QPointF point) {
    const auto& keyframes = style.frameKeyframes.keyframes;
    for (auto keyframe = keyframes.rbegin(); keyframe != keyframes.rend(); ++keyframe)
        if (frameDiamondBox(keyframe->time, scale, laneTop).contains(point))
            return FrameKeyframeHit{keyframe->id, keyframe->time};
    return std::nullopt;
}

double frameLaneTime(double x, const TimeScale& scale) {
    const double pps = scale.x(1) - scale.x(0);
    if (pps <= 0) return 0;
    return std::max(0.0, (x - scale.x(0)) / pps);
}

FrameDragOverlay::FrameDragOverlay(EditorModel& model, QWidget* preview) : QWidget(preview), model_(model) {
    setObjectName(QStringLiteral("frameDragOverlay"));
    setAccessibleName(tr("Add Keyframe"));
    setToolTip(tr("Add Keyframe"));
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
    preview->installEventFilter(this);
    setGeometry(preview->rect());
    for (auto signal :
         {&EditorModel::previewShapeChanged, &EditorModel::planChanged, &EditorModel::currentTimeChanged})
        connect(&model, signal, this, &FrameDragOverlay::refresh);
    refresh();
}

void FrameDragOverlay::refresh() {
    extent_ = isCrop(model_.previewShape()) ? model_.playheadFrame() : std::nullopt;
    setVisible(extent_.has_value());
    if (isVisible()) raise();
}

bool FrameDragOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FrameDragOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    press_ = event->position();
    pressed_ = true;
}

void FrameDragOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !extent_) return;
    const QPointF moved = event->position() - press_;
    if (!start_ && std::hypot(moved.x(), moved.y()) < dragDistance) return;
    if (!start_) {
        model_.beginGestureStep();
        start_ = model_.cameraFrame(model_.currentTime());
        setCursor(Qt::ClosedHandCursor);
    }
    const FocusPoint target = frameDragTarget(*start_, *extent_, moved, QSizeF(size()));
    model_.moveFrameAtPlayhead(target.x, target.y);
}

void FrameDragOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = false;
    finish();
}

void FrameDragOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !start_) return QWidget::keyPressEvent(event);
    // The crop goes back to where the drag found it, in the drag's own step.
    model_.moveFrameAtPlayhead(start_->x, start_->y);
    pressed_ = false;
    finish();
}

void FrameDragOverlay::finish() {
    if (!start_) return;
    start_.reset();
    model_.endGestureStep();
    setCursor(Qt::OpenHandCursor);
}

FrameKeyframeTool::FrameKeyframeTool(EditorModel& model, const TimeScale& scale, FrameKeyframeHit hit,
                                     QPointF press)
    : model_(model), scale_(scale), hit_(hit), press_(press) {}

void FrameKeyframeTool::move(QPointF point) {
    const QPointF moved = point - press_;
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < dragDistance) return;
    if (!dragging_) {
        dragging_ = true;
        model_.beginGestureStep();
    }
    const double pps = scale_.x(1) - scale_.x(0);
    model_.moveFrameKeyframe(hit_.id, pps > 0 ? hit_.time + moved.x() / pps : hit_.time);
}

void FrameKeyframeTool::release(QPointF point) {
    if (!dragging_) {
        model_.seek(hit_.time);
        return;
    }
    move(point);
    model_.endGestureStep();
}

void FrameKeyframeTool::cancel() {
    if (!dragging_) return;
    model_.moveFrameKeyframe(hit_.id, hit_.time);
    model_.endGestureStep();
    dragging_ = false;
}

} // namespace nembor
