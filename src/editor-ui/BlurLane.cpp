#include "editor-ui/BlurLane.h"

#include "window-kit/TimeScale.h"

#include <algorithm>

namespace nembor {

BlurBarGeometry blurBarGeometry(const BlurRegion& area, const TimeScale& scale, double laneTop) {
    BlurBarGeometry bar;
    const double left = scale.x(area.start);
    const double width = std::max(scale.x(area.end), left + 4) - left;
    bar.row = QRectF(left, laneTop, width, 10);
    bar.body = QRectF(left, laneTop + 3, width, 4);
    bar.startHandle = QRectF(left - 3, laneTop, 6, 10);
    bar.endHandle = QRectF(left + width - 3, laneTop, 6, 10);
    if (area.follow) {
        for (const auto& [from, to] : area.follow->lostRanges()) {
            const double x = scale.x(from);
            bar.lost.push_back(QRectF(x, laneTop + 3, std::max(3.0, scale.x(to) - x), 4));
        }
        for (const BlurKeyframe& keyframe : area.follow->keyframes)
            bar.diamonds.push_back({keyframe.time, QRectF(scale.x(keyframe.time) - 5, laneTop, 10, 10)});
    }
    return bar;
}

std::optional<BlurBarHit> blurBarAt(const std::vector<BlurRegion>& areas, const TimeScale& scale,
                                    double laneTop, QPointF point) {
    for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
        const BlurBarGeometry bar = blurBarGeometry(*area, scale, laneTop);
        for (auto diamond = bar.diamonds.rbegin(); diamond != bar.diamonds.rend(); ++diamond)
            if (diamond->box.contains(point))
                return BlurBarHit{area->id, BlurBarPart::diamond, diamond->time};
        if (bar.endHandle.contains(point)) return BlurBarHit{area->id, BlurBarPart::end, 0};
        if (bar.startHandle.contains(point)) return BlurBarHit{area->id, BlurBarPart::start, 0};
        if (bar.row.contains(point)) return BlurBarHit{area->id, BlurBarPart::body, 0};
    }
    return std::nullopt;
}

} // namespace nembor
