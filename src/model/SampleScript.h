#pragma once

// The script of the sample project: where the pointer goes and clicks, what is typed and when, and
// the pointer log made from it. The sample's screen is 1440 × 900 points, origin top-left, y
// downward. Pure; any thread.

#include "model/PointerLog.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace nembor {

class SampleScript {
public:
    // One stop of the scripted pointer.
    struct Stop {
        double time = 0;              // when the pointer arrives
        QPointF point;                // where it stops, points
        std::optional<double> click;  // when it clicks there
        std::optional<QRectF> target; // the control the click hits
    };

    static const std::vector<Stop>& stops();
    static QString typedName(); // "Launch plan"
    static constexpr double returnTime = 3.21;
    static constexpr double screenWidth = 1440;
    static constexpr double screenHeight = 900;

    static QPointF pointerPosition(double t);
    static std::pair<std::vector<PointerSample>, std::vector<Click>> pointerTrack();
    static std::vector<CursorShapeChange> shapeChanges(const std::vector<PointerSample>& samples);
    static std::vector<double> typingTimes();
    static std::vector<KeyPress> keyPresses();
    // The log for the cursor shapes whose pictures were taken: the shapes and shape changes only
    // when both the pointing hand ("cursor-0.png") and the I-beam ("cursor-1.png") were.
    static PointerLog pointerLog(const std::vector<CursorShape>& taken);
};

} // namespace nembor
