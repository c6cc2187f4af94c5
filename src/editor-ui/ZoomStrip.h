#pragma once

// The timeline strip under the preview: one custom-painted widget that draws the whole recording
// in source time across its width (the segments row with its left-out and sped-up parts, trim
// shades, split marks, the selected part, the intro and outro chips and the trim handles; under
// it the lanes of hidden areas, zooms, camera moments, callouts and texts, captions, frame
// keyframes, guide steps and chapters) and the playhead across all of them.
//
// Everything but the playhead is painted into a cached picture that is made again only when what
// it shows changes (the style, a selection, the guide, the width, the appearance, a trim drag);
// a moving playhead repaints just the two narrow bands it leaves and enters.
//
// Pointer: each gesture is a tool (StripTools.h, ZoomBarTool.h) chosen at the press: a press on
// the ground seeks there and a drag scrubs; the trim handles and the zoom bars preview their drag
// from the strip's view state and store it once on release (Escape puts it back). Items of the
// lanes are click targets; captions and the playhead let clicks through to the strip.
//
// Threads: main thread only.

#include "editor-ui/BlurLane.h"
#include "editor-ui/StripLayout.h"
#include "editor-ui/StripTool.h"
#include "editor-ui/ZoomLane.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

namespace nembor {

class EditorModel;
class TimeScale;

class ZoomStrip : public QWidget {
    Q_OBJECT
public:
    explicit ZoomStrip(EditorModel& model, QWidget* parent = nullptr);

    EditorModel& model() const { return model_; }
    TimeScale& timeScale() const { return *scale_; }
    const LaneLayout& layout() const { return layout_; }
    // The items as last laid out, in painting order.
    const std::vector<StripItem>& items() const { return items_; }
    const std::optional<TrimDrag>& trimDrag() const { return trimDrag_; }
    const std::optional<ZoomDrag>& zoomDrag() const { return zoomDrag_; }
    // The zooms the lane shows, the zoom drag applied.
    const std::vector<ZoomEdit>& displayedZooms() const { return zooms_; }
    // The view state of the drag tools: shown at once, stored by the tool itself.
    void showTrimDrag(std::optional<TrimDrag> drag);
    void showZoomDrag(std::optional<ZoomDrag> drag);
    // The boxes of the intro and outro chips; empty when the card is off.
    QRectF chipBox(bool outro) const;
    // Full repaints of the cached layers so far (for benchmarks and tests).
    int cacheBuilds() const { return cacheBuilds_; }
    // What a click on the item does (also the accessibility action).
    void activateItem(const StripItem& item);
    // Paints everything into a picture of the current size, bypassing the cache (for benchmarks).
    void paintLayers(QPainter& painter, const QRect& exposed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    void invalidate();
    void movePlayhead();
    QRect playheadBand(double time) const;
    QString helpAt(QPointF point) const;
    std::unique_ptr<StripTool> toolAt(QPointF point);
    std::optional<ZoomBarHit> zoomBarAt(QPointF point) const;
    std::optional<BlurBarHit> blurBarAt(QPointF point) const;

    void paintSegments(QPainter& painter, const TrimShown& trim);
    void paintLanes(QPainter& painter, const QRect& exposed);
    void paintItem(QPainter& painter, const StripItem& item);
    // Paints the zoom bars and gives where their depth labels were written.
    std::vector<QRectF> paintZoomBars(QPainter& painter, const QRect& exposed);
    void paintBlurBars(QPainter& painter, const QRect& exposed);
    void paintFrameKeyframes(QPainter& painter, const QRect& exposed);
    void paintHandles(QPainter& painter, const TrimShown& trim);
    void paintChips(QPainter& painter);
    // A symbol as the strip draws it, made once per name, size and colour.
    QPixmap symbol(const QString& name, int size, const QColor& color) const;
    // The strip's small fonts, made once per font of the widget.
    QFont smallFont(double size, QFont::Weight weight) const;
    // The width of a lane item's label in a font, measured once.
    double labelWidth(const QString& label, const QFont& font) const;

    EditorModel& model_;
    TimeScale* scale_ = nullptr;
    LaneLayout layout_;
    std::vector<StripItem> items_;
    std::optional<TrimDrag> trimDrag_;
    std::optional<ZoomDrag> zoomDrag_;
    std::vector<ZoomEdit> zooms_;
    double transition_ = 0;
    QPixmap cache_;
    mutable QHash<QString, QPixmap> symbols_;
    mutable QHash<int, QFont> fonts_;
    struct LabelWidth {
        QFont font;
        double width = 0;
    };
    mutable QHash<QString, LabelWidth> labelWidths_;
    bool cacheValid_ = false;
    int cacheBuilds_ = 0;
    double shownPlayhead_ = 0;

    std::unique_ptr<StripTool> tool_;
    // Where the pointer last moved over the frame keyframe lane.
    std::optional<double> framePointerX_;
};

} // namespace nembor
