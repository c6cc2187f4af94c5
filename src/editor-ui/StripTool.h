#pragma once

// One pointer gesture on the timeline strip, from the press that starts it to the release or the
// Escape key that ends it. The strip picks the tool from what lies under the press (an intro or
// outro chip, a trim handle, a zoom bar, a hidden-area bar, a keyframe, a lane item, else the
// ground, which scrubs) and hands it every move; the tool shows its drag through the strip's view
// state and changes the model through the model's own operations.
//
// Threads: main thread only.

#include <QPointF>

namespace nembor {

class StripTool {
public:
    virtual ~StripTool() = default;
    virtual void move(QPointF point) = 0;
    virtual void release(QPointF point) = 0;
    // Escape: the drag is dropped and what it changed is put back.
    virtual void cancel() = 0;
};

} // namespace nembor
