// Output shapes and the frame that vertical and square versions cut from the screen picture: which
// shapes are exported, where the automatic frame is, and the keyframes that pin it.

#include "editor/EditorModel.h"

#include "composition/ExportVersions.h"
#include "model/OutputPreset.h"
#include "render/CameraTrack.h"

#include <algorithm>
#include <array>
#include <set>

namespace nembor {

namespace {

constexpr std::array shapeOrder{FrameShape::landscape, FrameShape::vertical, FrameShape::square};

std::vector<FrameShape> chosenShapes(const ProjectStyle& style) {
    return exportShapes(style.destination, style.output, style.versions);
}

bool contains(const std::vector<FrameShape>& shapes, FrameShape shape) {
    return std::ranges::find(shapes, shape) != shapes.end();
}

FocusPoint focus(const QPointF& p) {
    return {p.x(), p.y()};
}

} // namespace

void EditorModel::editOutputShapes(FrameShape shape, bool included) {
    std::vector<FrameShape> current = chosenShapes(style_);
    std::vector<FrameShape> chosen;
    for (FrameShape s : shapeOrder)
        if (s == shape ? included : contains(current, s)) chosen.push_back(s);
    if (chosen.empty()) return;
    ProjectStyle next = style_;
    if (chosen == std::vector{destinationShape(style_.destination, style_.output)})
        next.versions.reset();
    else
        next.versions = chosen;
    setStyle(next);
    if (previewShape_ && !contains(chosen, *previewShape_)) setPreviewShape(std::nullopt);
}

bool EditorModel::hasSeveralShapes() const {
    for (FrameShape s : chosenShapes(style_))
        if (s != FrameShape::landscape) return true;
    if (previewShape_ && *previewShape_ != FrameShape::landscape) return true;
    return !style_.frameKeyframes.keyframes.empty();
}

FocusPoint EditorModel::cameraFrame(double time) const {
    if (plan_->camera.framing) return focus(plan_->camera.framing->follow.position(time));
    const std::vector<FrameShape> chosen = chosenShapes(style_);
    const FrameShape shape = contains(chosen, FrameShape::vertical) ? FrameShape::vertical
                             : contains(chosen, FrameShape::square) ? FrameShape::square
                                                                    : FrameShape::vertical;
    ProjectStyle framed = style_;
    framed.versionOverride = outputPreset(style_.destination, style_.output, shape);
    const RenderPlan plan(file_.project, log_, framed, packageURL(), RenderPlan::Purpose::preview, 60,
                          renderCache_.get(), sounds_);
    if (plan.camera.framing) return focus(plan.camera.framing->follow.position(time));
    return {0.5, 0.5};
}

void EditorModel::addFrameKeyframe(double time) {
    startOwnUndoStep();
    const double t = std::clamp(time, 0.0, std::max(duration(), 0.0));
    ProjectStyle next = style_;
    next.frameKeyframes.set(cameraFrame(t), t);
    setStyle(next);
}

void EditorModel::moveFrameKeyframe(const QUuid& id, double time) {
    ProjectStyle next = style_;
    next.frameKeyframes.move(id, time, 0, std::max(duration(), 0.0));
    setStyle(next);
}

std::optional<QSizeF> EditorModel::playheadFrame() const {
    if (!plan_->camera.framing) return std::nullopt;
    const ProjectStyle preview = previewStyle();
    const QSize canvas = outputPixelSize(preview);
    const ScreenLayout layout =
        CameraTrack::screenLayout(canvas.width(), canvas.height(), file_.project.pixelWidth,
                                  file_.project.pixelHeight, preview.padding);
    const double zoom = plan_->camera.state(currentTime_).zoom;
    return QSizeF(canvas.width() / (std::max(layout.screen.width(), 1.0) * zoom),
                  canvas.height() / (std::max(layout.screen.height(), 1.0) * zoom));
}

void EditorModel::moveFrameAtPlayhead(double x, double y) {
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    if (plan_->camera.framing) {
        const QSizeF visible = plan_->camera.framing->follow.visible;
        const auto keepInside = [](double v, double size) {
            return size / 2 < 0.5 ? std::min(1 - size / 2, std::max(v, size / 2)) : 0.5;
        };
        x = keepInside(x, visible.width());
        y = keepInside(y, visible.height());
    }
    ProjectStyle next = style_;
    next.frameKeyframes.set(FocusPoint{x, y}, currentTime_);
    setStyle(next);
}

void EditorModel::removeFrameKeyframe(const QUuid& id) {
    startOwnUndoStep();
    ProjectStyle next = style_;
    next.frameKeyframes.remove(id);
    setStyle(next);
}

void EditorModel::clearFrameKeyframes() {
    startOwnUndoStep();
    ProjectStyle next = style_;
    next.frameKeyframes = {};
    setStyle(next);
}

} // namespace nembor
