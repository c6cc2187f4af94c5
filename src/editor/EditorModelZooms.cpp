// Zoom edits: the project's own zoom list, seeded from the automatic zooms on the first change.

#include "editor/EditorModel.h"

#include "render/CameraTrack.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace nembor {

std::vector<ZoomEdit> EditorModel::workingZooms() const {
    if (style_.zooms) return *style_.zooms;
    std::vector<ZoomEdits::TimeRange> ranges;
    ranges.reserve(segments_.size());
    for (const ZoomSegment& s : segments_)
        ranges.push_back({s.zoomInStart, s.zoomOutEnd});
    return ZoomEdits::fromRanges(ranges);
}

std::optional<ZoomEdit> EditorModel::selectedZoom() const {
    if (!selectedZoomID_) return std::nullopt;
    for (const ZoomEdit& z : workingZooms())
        if (z.id == *selectedZoomID_) return z;
    return std::nullopt;
}

void EditorModel::editZooms(const std::function<void(std::vector<ZoomEdit>&)>& change) {
    startOwnUndoStep();
    std::vector<ZoomEdit> zooms = workingZooms();
    change(zooms);
    ZoomEdits::sortByStart(zooms);
    ProjectStyle next = style_;
    next.zooms = std::move(zooms);
    setStyle(next);
}

void EditorModel::updateZoom(const ZoomEdit& zoom) {
    std::vector<ZoomEdit> zooms = workingZooms();
    const auto found =
        std::find_if(zooms.begin(), zooms.end(), [&](const ZoomEdit& z) { return z.id == zoom.id; });
    if (found == zooms.end() || *found == zoom) return;
    *found = zoom;
    ProjectStyle next = style_;
    next.zooms = std::move(zooms);
    setStyle(next);
}

std::vector<ZoomEdit> EditorModel::applyZoomDrag(std::vector<ZoomEdit> zooms, const QUuid& id,
                                                 double delta) const {
    return ZoomEdits::move(std::move(zooms), id, delta, duration());
}

std::vector<ZoomEdit> EditorModel::applyZoomEdgeDrag(std::vector<ZoomEdit> zooms, const QUuid& id,
                                                     ZoomEdits::Edge edge, double time) const {
    ZoomEdits::sortByStart(zooms);
    const auto found =
        std::find_if(zooms.begin(), zooms.end(), [&](const ZoomEdit& z) { return z.id == id; });
    if (found == zooms.end()) return zooms;
    const ZoomEdits::Room room = ZoomEdits::room(std::size_t(found - zooms.begin()), zooms, duration());
    if (edge == ZoomEdits::Edge::end)
        found->end = std::min(room.hi, std::max(time, found->start + ZoomEdits::shortestLength));
    else
        found->start = std::max(room.lo, std::min(time, found->end - ZoomEdits::shortestLength));
    return zooms;
}

void EditorModel::addZoomAtPlayhead() {
    const std::vector<ZoomEdit> zooms = workingZooms();
    for (const ZoomEdit& z : zooms)
        if (z.start <= currentTime_ && currentTime_ < z.end) {
            // Zooms never overlap: the one here is selected instead, and the note says why.
            setSelectedZoomID(z.id);
            showNote(QCoreApplication::translate("EditorModel",
                                                 "The playhead is in a zoom already. That zoom is selected.",
                                                 "Add Zoom with the playhead inside a zoom"));
            return;
        }
    std::vector<ZoomEdit> ordered = zooms;
    ZoomEdits::sortByStart(ordered);
    const auto added = ZoomEdits::zoomToAdd(ordered, currentTime_, duration());
    if (!added) return;
    editZooms([&](std::vector<ZoomEdit>& list) { list.push_back(*added); });
    setSelectedZoomID(added->id);
    player_->pause();
    const double ramp = ZoomSegment::timing(style_.zoomDepth, style_.zoomSpeed).ramp;
    seek(std::min((added->start + added->end) * 0.5, added->start + ramp + 0.2));
}

void EditorModel::deleteZoom(const QUuid& id) {
    editZooms([&](std::vector<ZoomEdit>& list) {
        std::erase_if(list, [&](const ZoomEdit& z) { return z.id == id; });
    });
    if (selectedZoomID_ == id) setSelectedZoomID(std::nullopt);
}

void EditorModel::resetZooms() {
    ProjectStyle next = style_;
    next.autoZoom = true;
    next.zooms.reset();
    assignOwnStep(next);
    setSelectedZoomID(std::nullopt);
}

std::optional<ZoomSegment> EditorModel::automaticSegment(const ZoomEdit& zoom) const {
    const double start = std::max(0.0, zoom.start);
    for (const ZoomSegment& s : plan_->camera.segments)
        if (std::abs(s.zoomInStart - start) < 0.001) return s;
    return std::nullopt;
}

std::optional<QRectF> EditorModel::zoomViewport(const ZoomEdit& zoom) const {
    const auto segment = automaticSegment(zoom);
    if (!segment) return std::nullopt;
    const CameraState state = plan_->camera.state(segment->zoomInEnd);
    const double s = state.zoom;
    if (!(s > 0)) return std::nullopt;
    const QSize canvas = RenderPlan::outputSize(previewStyle());
    const double W = canvas.width();
    const double H = canvas.height();
    const ScreenLayout layout = CameraTrack::screenLayout(W, H, double(file_.project.pixelWidth),
                                                          double(file_.project.pixelHeight), style_.padding);
    const QRectF& r = layout.screen;
    if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
    const QPointF centre = CameraTrack::viewportCenter(layout, state.centerX, state.centerY, s);
    return QRectF((centre.x() - W / s * 0.5 - r.left()) / r.width(),
                  (r.bottom() - centre.y() - H / s * 0.5) / r.height(), (W / s) / r.width(),
                  (H / s) / r.height());
}

} // namespace nembor
