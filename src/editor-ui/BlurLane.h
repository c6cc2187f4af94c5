#pragma once

// The hidden-area lane of the timeline strip without painting: each area's bar (at least 4 points
// wide), its stretches where the tracking lost its target (at least 3 points wide), its trim
// handles (6 points centred on each end) and its keyframe diamonds, and what a point of the lane
// hits. The strip paints and routes the pointer from these; tests check them as tables.

#include "model/BlurRegion.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <vector>

namespace nembor {

class TimeScale;

struct BlurBarGeometry {
    QRectF row;         // width × 10 at x(start): takes the pointer
    QRectF body;        // the 4-point capsule, 3 points below the row's top
    QRectF startHandle; // 6 × 10 centred on each end
    QRectF endHandle;
    std::vector<QRectF> lost;
    struct Diamond {
        double time = 0;
        QRectF box; // 10 × 10 centred on x(time)
    };
    std::vector<Diamond> diamonds;
};
BlurBarGeometry blurBarGeometry(const BlurRegion& area, const TimeScale& scale, double laneTop);

enum class BlurBarPart { body, start, end, diamond };
struct BlurBarHit {
    QUuid id;
    BlurBarPart part = BlurBarPart::body;
    double keyframeTime = 0; // the diamond's
};
// Diamonds over handles over the body; later areas over earlier ones.
std::optional<BlurBarHit> blurBarAt(const std::vector<BlurRegion>& areas, const TimeScale& scale,
                                    double laneTop, QPointF point);

} // namespace nembor
