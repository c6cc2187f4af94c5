#include "model/ZoomEdit.h"

#include <algorithm>

namespace nembor {

QJsonValue toJson(const ZoomEdit& zoom) {
    return JsonObjectWriter()
        .set("id", zoom.id)
        .set("start", zoom.start)
        .set("end", zoom.end)
        .set("depth", zoom.depth)
        .set("focus", zoom.focus);
}

JsonResult<ZoomEdit> fromJson(const QJsonValue& json, std::type_identity<ZoomEdit>) {
    JsonObjectReader r(json);
    ZoomEdit zoom;
    zoom.id = r.required<QUuid>("id");
    zoom.start = r.required<double>("start");
    zoom.end = r.required<double>("end");
    zoom.depth = r.optional<double>("depth");
    zoom.focus = r.optional<FocusPoint>("focus");
    return r.result(std::move(zoom));
}

namespace ZoomEdits {

void sortByStart(std::vector<ZoomEdit>& zooms) {
    std::stable_sort(zooms.begin(), zooms.end(),
                     [](const ZoomEdit& a, const ZoomEdit& b) { return a.start < b.start; });
}

std::optional<ZoomEdit> zoomToAdd(const std::vector<ZoomEdit>& zooms, double playhead, double duration) {
    const double t = std::clamp(playhead, 0.0, std::max(duration, 0.0));
    double before = 0;
    double after = duration;
    for (const ZoomEdit& z : zooms) {
        if (z.start <= t && t < z.end) return std::nullopt;
        if (z.end <= t) before = std::max(before, z.end);
        if (z.start > t) after = std::min(after, z.start);
    }
    const double hi = std::min(after, t + addedLength);
    const double lo = std::max(before, std::min(hi - addedLength, t));
    if (hi - lo < shortestLength) return std::nullopt;
    return ZoomEdit{QUuid::createUuid(), lo, hi, std::nullopt, std::nullopt};
}

std::vector<ZoomEdit> fromRanges(const std::vector<TimeRange>& ranges) {
    std::vector<ZoomEdit> zooms;
    zooms.reserve(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const QString text =
            QString::asprintf("A0000000-0000-4000-8000-%012llX", static_cast<unsigned long long>(i));
        const QUuid id = uuidFromJsonText(text).value_or(QUuid::createUuid());
        zooms.push_back(ZoomEdit{id, ranges[i].start, ranges[i].end, std::nullopt, std::nullopt});
    }
    return zooms;
}

Room room(std::size_t index, const std::vector<ZoomEdit>& zooms, double duration) {
    const double lo = index > 0 && index - 1 < zooms.size() ? zooms[index - 1].end : 0.0;
    double hi = index + 1 < zooms.size() ? zooms[index + 1].start : duration;
    if (hi < lo) hi = lo;
    return {lo, hi};
}

namespace {

std::optional<std::size_t> indexOf(const std::vector<ZoomEdit>& zooms, const QUuid& id) {
    const auto it = std::find_if(zooms.begin(), zooms.end(), [&](const ZoomEdit& z) { return z.id == id; });
    if (it == zooms.end()) return std::nullopt;
    return std::size_t(it - zooms.begin());
}

} // namespace

std::vector<ZoomEdit> move(std::vector<ZoomEdit> zooms, const QUuid& id, double delta, double duration) {
    sortByStart(zooms);
    const auto index = indexOf(zooms, id);
    if (!index) return zooms;
    const Room r = room(*index, zooms, duration);
    ZoomEdit& zoom = zooms[*index];
    const double length = std::min(r.hi - r.lo, zoom.end - zoom.start);
    const double newStart = std::min(std::max(r.lo, zoom.start + delta), r.hi - length);
    zoom.start = newStart;
    zoom.end = newStart + length;
    return zooms;
}

std::vector<ZoomEdit> resize(std::vector<ZoomEdit> zooms, const QUuid& id, Edge edge, double t,
                             double duration) {
    sortByStart(zooms);
    const auto index = indexOf(zooms, id);
    if (!index) return zooms;
    const Room r = room(*index, zooms, duration);
    ZoomEdit& zoom = zooms[*index];
    if (edge == Edge::end)
        zoom.end = std::min(r.hi, std::max(zoom.start + shortestLength, t));
    else
        zoom.start = std::max(r.lo, std::min(zoom.end - shortestLength, t));
    return zooms;
}

} // namespace ZoomEdits

} // namespace nembor
