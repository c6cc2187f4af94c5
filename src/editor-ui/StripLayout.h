#pragma once

// What the timeline strip shows and where, worked out without painting: the rows of its lanes,
// the trim it shows (a handle being dragged wins over the stored trim), its items with their
// boxes, labels and help texts, and what a pointer over a point hits. The strip paints and hit
// tests from these, and tests check them as tables.

#include "editor/EditorModel.h"
#include "window-kit/ItemSymbols.h"
#include "window-kit/TimeScale.h"

#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace nembor {

// Which optional lanes are shown.
struct LaneInputs {
    bool hiddenAreas = false;    // the style has hidden areas
    bool camera = false;         // a camera recording and camera moments
    bool overlays = false;       // texts or callouts
    bool captions = false;       // caption cues
    bool frameKeyframes = false; // a vertical or square shape, or frame keyframes
    bool steps = false;          // guide steps with a video time
    bool chapters = false;       // chapters

    static LaneInputs of(const EditorModel& model);
};

// The top of each lane, in points from the top of the strip; absent when the lane is hidden.
struct LaneLayout {
    static constexpr double segmentsHeight = 30;

    std::optional<double> hiddenAreas;
    std::optional<double> camera;
    std::optional<double> overlays;
    std::optional<double> captions;
    std::optional<double> frameKeyframes;
    std::optional<double> steps;
    std::optional<double> chapters;
    double zooms = 34;
    double height = 54;

    bool operator==(const LaneLayout&) const = default;
};

LaneLayout laneLayout(const LaneInputs& inputs);

// A trim handle being dragged: which edge and the time under the pointer.
struct TrimDrag {
    bool isStart = true;
    double time = 0;
};

// The trim the strip shows, source seconds: the drag's time for the dragged edge, else the stored
// trim (an absent end, or one past the duration, is the duration).
struct TrimShown {
    double start = 0;
    double end = 0;
};
TrimShown trimShown(const EditList& edits, double duration, const std::optional<TrimDrag>& drag);

// One click target or mark of the strip.
struct StripItem {
    enum class Kind { cameraMoment, callout, text, caption, chapter, step, zoom };
    Kind kind = Kind::text;
    QUuid id;
    QRectF box;
    QString label;
    QString symbol;      // the symbol shown before the label; empty for none
    QString help;        // the tooltip; empty for none
    bool active = false; // focused moment, selected text, kept step, shown captions, selected zoom
    double time = 0;     // where a click on a chapter or a step moves the playhead
    bool takesClicks = true;
};

// Every item of the lanes that are shown, in painting order (texts above callouts; later items
// above earlier ones). `stepsKept` says for each step with a video time whether it stays in the video.
struct StripItemInputs {
    const ProjectStyle* style = nullptr;
    std::vector<ZoomEdit> zooms;
    std::optional<QUuid> selectedZoom;
    std::optional<QUuid> focusedMoment;
    std::optional<QUuid> selectedText;
    struct Step {
        QUuid id;
        QString title;
        std::optional<double> videoTime;
        bool kept = false;
    };
    std::vector<Step> steps;
    bool cameraLane = false;
    // The width of a chapter's title as drawn; about 6 points a character when empty.
    std::function<double(const QString&)> textWidth;

    static StripItemInputs of(const EditorModel& model);
};
std::vector<StripItem> stripItems(const StripItemInputs& inputs, const LaneLayout& layout,
                                  const TimeScale& scale);

// The handles' boxes at a trim.
QRectF trimHandleBox(bool isStart, const TrimShown& trim, const TimeScale& scale);

// A drag whose horizontal movement stays under this counts as a click.
constexpr double clickSlop = 3;

// The topmost item at a point that takes clicks; none when nothing is there.
std::optional<StripItem> itemAt(const std::vector<StripItem>& items, QPointF point);

} // namespace nembor
