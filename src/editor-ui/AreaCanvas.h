#pragma once

// The hidden-area sheet's canvas: the still picture of the playhead with the area's box over it
// (a dashed accent outline, the style's symbol in the middle and a handle on each corner). One
// drag over the whole canvas draws a new box, moves the box or resizes it from a corner; it edits
// only the sheet's box, which it reports through boxChanged.
//
// Threads: main thread only.

#include "editor-ui/PictureCanvas.h"
#include "model/BlurRegion.h"
#include "model/NormalizedBox.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace nembor {

// The box in canvas points over the picture rectangle.
QRectF areaBoxRect(const NormalizedBox& box, const QRectF& image);
// A canvas point as frame fractions, not clamped (the letterbox gives values outside 0–1).
QPointF areaFraction(QPointF point, const QRectF& image);

// What a drag does, decided at its press.
struct AreaDrag {
    enum class Kind { draw, move, resize };
    Kind kind = Kind::draw;
    QPointF anchor; // draw: the press; resize: the corner opposite the grabbed one (fractions)
    QPointF offset; // move: the press minus the box's origin (fractions)
};
// A corner within 12 points (top-left, top-right, bottom-left, bottom-right first) resizes; inside
// the box moves; elsewhere draws.
AreaDrag classifyAreaDrag(const NormalizedBox& box, const QRectF& image, QPointF press);
// The box with the drag applied for the pointer at fraction q.
NormalizedBox applyAreaDrag(NormalizedBox box, const AreaDrag& drag, QPointF q);

class AreaCanvas : public PictureCanvas {
    Q_OBJECT
public:
    explicit AreaCanvas(QWidget* parent = nullptr);

    const NormalizedBox& box() const { return box_; }
    void setBox(const NormalizedBox& box);
    void setKind(BlurRegion::Kind kind);

Q_SIGNALS:
    void boxChanged(const nembor::NormalizedBox& box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPointF point);

    NormalizedBox box_;
    BlurRegion::Kind kind_ = BlurRegion::Kind::blur;
    std::optional<AreaDrag> drag_;
};

} // namespace nembor
