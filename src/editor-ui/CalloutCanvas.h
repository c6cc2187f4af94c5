#pragma once

// The callout sheet's canvas: the still picture of the recording at the playhead fitted into a
// dark rounded surface, the callout being edited drawn over it, the handles of its two points,
// and one drag gesture over the whole surface that draws a new shape, moves the callout or moves
// one of its points (CalloutGeometry.h decides which at the press). It edits only the sheet's
// working copy, which it reports through calloutChanged.
//
// Threads: main thread only.

#include "editor-ui/CalloutGeometry.h"
#include "editor-ui/PictureCanvas.h"

#include <optional>

namespace nembor {

class CalloutCanvas : public PictureCanvas {
    Q_OBJECT
public:
    explicit CalloutCanvas(QWidget* parent = nullptr);

    const Callout& callout() const { return callout_; }
    void setCallout(const Callout& callout);

Q_SIGNALS:
    void calloutChanged(const nembor::Callout& callout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPointF point);
    void paintShape(QPainter& painter, const QRectF& image);

    Callout callout_;
    std::optional<CalloutDrag> drag_;
};

} // namespace nembor
