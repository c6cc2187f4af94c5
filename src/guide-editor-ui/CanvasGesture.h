#pragma once

// The pointer gesture of the guide canvas as plain values: a press starts it at once (a plain
// click is a gesture too), each movement changes a live copy that the canvas draws, and only the
// release hands one change to the model. One tool per kind of gesture (drawing a mark, selecting
// and moving or resizing one, cropping) answers the press, the movement and the release;
// advanceGesture is the whole machine (press, move, release, a change of tool, Escape) over them.
//
// Positions are view points of the canvas unless said otherwise; the layout converts them.
//
// Plain values and functions; any thread.

#include "guide-editor-ui/CanvasLayout.h"
#include "guide-editor/GuideEditorModel.h"
#include "model/GuideAnnotation.h"

#include <QPointF>
#include <QUuid>

#include <optional>
#include <vector>

namespace nembor {

// The gesture in progress.
struct CanvasDrag {
    enum class Kind { drawing, editing, cropping, idle };
    Kind kind = Kind::idle;
    GuideAnnotation annotation; // drawing, editing: the live mark
    GuideRect rect;             // cropping: the live crop
    bool operator==(const CanvasDrag&) const = default;
};

// What the press grabbed: a body (with the press point in fractions, clamped), a corner handle
// (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right), or an arrow's start or end handle.
struct CanvasHold {
    enum class Kind { body, corner, start, end };
    Kind kind = Kind::body;
    GuidePoint point;
    int corner = 0;
    bool operator==(const CanvasHold&) const = default;
};

struct CanvasGesture {
    std::optional<CanvasDrag> drag;
    std::optional<CanvasHold> hold;
    bool operator==(const CanvasGesture&) const = default;
};

// What the canvas knows of the model at an event.
struct CanvasContext {
    GuideStep step;
    GuideEditorModel::Tool tool = GuideEditorModel::Tool::select;
    std::optional<QUuid> selectedAnnotation;
    CanvasLayout layout;
};

// The one change a released gesture makes.
struct CanvasCommit {
    enum class Kind { none, add, update, crop };
    Kind kind = Kind::none;
    GuideAnnotation annotation;
    GuideRect rect;
    bool operator==(const CanvasCommit&) const = default;
};

class CanvasTool {
public:
    virtual ~CanvasTool() = default;
    // The gesture a press at q starts; `selection` is set when the press changes the selection
    // (to an id, or to none).
    virtual CanvasGesture press(const CanvasContext& context, QPointF q,
                                std::optional<std::optional<QUuid>>& selection) const = 0;
    // The live drag after a movement to `current` of a gesture pressed at `start`.
    virtual CanvasDrag move(const CanvasContext& context, const CanvasGesture& gesture, QPointF current,
                            QPointF start) const = 0;
    // What the release commits, `distance` being the length from press to release.
    virtual CanvasCommit release(const CanvasContext& context, const CanvasDrag& drag,
                                 double distance) const = 0;
};

// The tool that handles gestures while the model's tool is `tool`.
const CanvasTool& canvasTool(GuideEditorModel::Tool tool);

// One event of the machine: the pointer moved (the press is the first movement, at `start`),
// was released, the model's tool changed, or Escape was pressed.
struct CanvasEvent {
    enum class Kind { move, release, toolChange, escape };
    Kind kind = Kind::move;
    QPointF current;
    QPointF start;
};

struct CanvasOutcome {
    CanvasGesture gesture;
    std::optional<std::optional<QUuid>> selection; // a new selected mark (or none), when it changed
    CanvasCommit commit;
    bool takesFocus = false;
};

CanvasOutcome advanceGesture(const CanvasContext& context, const CanvasGesture& gesture,
                             const CanvasEvent& event);

// The step's marks with the live one folded in: an edited copy in place of its original, a new
// one appended.
std::vector<GuideAnnotation> displayedAnnotations(const GuideStep& step,
                                                  const std::optional<CanvasDrag>& drag);
// The entry of `list` with the selected id.
std::optional<GuideAnnotation> selectedAnnotation(const std::vector<GuideAnnotation>& list,
                                                  const std::optional<QUuid>& id);
// The corners of a box in view points, top-left, top-right, bottom-left, bottom-right.
std::array<QPointF, 4> boxCorners(const QRectF& box);
// The mark a press at q selects: the last one in the list whose box (grown by 6 points) holds q
// or whose arrow passes within max(3 u, 8) points.
std::optional<GuideAnnotation> hitAnnotation(const std::vector<GuideAnnotation>& list,
                                             const CanvasLayout& layout, QPointF q);

} // namespace nembor
