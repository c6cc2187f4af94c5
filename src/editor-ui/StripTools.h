#pragma once

// The strip's own gestures: scrubbing the ground, dragging a trim handle, clicking a lane item or
// an intro or outro chip. See StripTool.h.

#include "editor-ui/StripLayout.h"
#include "editor-ui/StripTool.h"

namespace nembor {

class EditorModel;
class ZoomStrip;

// A press on the ground seeks there and a drag scrubs. A click (under 3 points across) in the
// segments row selects the part under it; elsewhere it clears the zoom selection.
class ScrubTool : public StripTool {
public:
    ScrubTool(ZoomStrip& strip, EditorModel& model, QPointF press, bool inSegments);
    void move(QPointF point) override;
    void release(QPointF point) override;
    void cancel() override {}

private:
    ZoomStrip& strip_;
    EditorModel& model_;
    QPointF press_;
    bool inSegments_;
};

// A trim handle previews its drag from 1 point of movement and stores the trim once, on release.
class TrimTool : public StripTool {
public:
    TrimTool(ZoomStrip& strip, EditorModel& model, QPointF press, bool isStart);
    void move(QPointF point) override;
    void release(QPointF point) override;
    void cancel() override;

private:
    ZoomStrip& strip_;
    EditorModel& model_;
    QPointF press_;
    bool isStart_;
    bool moved_ = false;
};

// A lane item acts on a click; a drag away from it does nothing.
class ItemTool : public StripTool {
public:
    ItemTool(ZoomStrip& strip, QPointF press, StripItem item);
    void move(QPointF) override {}
    void release(QPointF point) override;
    void cancel() override {}

private:
    ZoomStrip& strip_;
    QPointF press_;
    StripItem item_;
};

// An intro or outro chip shows its card when the release is still on it.
class ChipTool : public StripTool {
public:
    ChipTool(ZoomStrip& strip, EditorModel& model, bool outro);
    void move(QPointF) override {}
    void release(QPointF point) override;
    void cancel() override {}

private:
    ZoomStrip& strip_;
    EditorModel& model_;
    bool outro_;
};

} // namespace nembor
