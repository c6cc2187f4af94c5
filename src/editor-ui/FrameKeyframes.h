#pragma once

// Frame keyframes of a vertical or square version: where its crop of the landscape recording is
// centred at chosen moments. Dragging the preview's picture moves the crop at the playhead
// (FrameDragOverlay); the strip's keyframe lane shows a diamond per keyframe that a click jumps
// to and a drag moves in time (FrameKeyframeTool), with context menus to add, remove or go back
// to the automatic framing. Each drag is one undo step; Escape puts it back.
//
// Threads: main thread only.

#include "editor-ui/StripTool.h"
#include "model/FocusPoint.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace nembor {

class EditorModel;
class TimeScale;
struct ProjectStyle;

// The crop centre after dragging the picture by `translation` over an overlay of `overlay` size,
// when the crop spans `extent` of the picture: the centre moves against the pointer.
FocusPoint frameDragTarget(FocusPoint start, QSizeF extent, QPointF translation, QSizeF overlay);

// A diamond of the keyframe lane: 12 × 16 centred on the keyframe's time.
QRectF frameDiamondBox(double time, const TimeScale& scale, double laneTop);
struct FrameKeyframeHit {
    QUuid id;
    double time = 0;
};
std::optional<FrameKeyframeHit> frameKeyframeAt(const ProjectStyle& style, const TimeScale& scale,
                                                double laneTop, QPointF point);
// The time of a lane x: (x − x(0)) / (x(1) − x(0)), at least 0; 0 when the mapping is flat.
double frameLaneTime(double x, const TimeScale& scale);

// Over the preview while it shows a vertical or square frame: a drag moves the crop at the
// playhead. Hidden otherwise, so the player's own controls get every event.
class FrameDragOverlay : public QWidget {
    Q_OBJECT
public:
    FrameDragOverlay(EditorModel& model, QWidget* preview);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void finish();

    EditorModel& model_;
    QPointF press_;
    bool pressed_ = false;
    std::optional<FocusPoint> start_;
    std::optional<QSizeF> extent_;
};

// A press on a diamond: a click moves the playhead to it; a drag from 3 points moves it in time.
class FrameKeyframeTool : public StripTool {
public:
    FrameKeyframeTool(EditorModel& model, const TimeScale& scale, FrameKeyframeHit hit, QPointF press);
    void move(QPointF point) override;
    void release(QPointF point) override;
    void cancel() override;

private:
    EditorModel& model_;
    const TimeScale& scale_;
    FrameKeyframeHit hit_;
    QPointF press_;
    bool dragging_ = false;
};

} // namespace nembor
