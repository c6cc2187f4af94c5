#pragma once

// Where a guide step's picture sits in the canvas and how picture fractions map to view points.
// The shown region (the crop, or the whole picture while the crop tool is chosen) is fitted into
// the canvas with at least 20 points free on every side; small pictures are enlarged. View points
// have their origin at the canvas's top-left corner, y downward; fractions have (0, 0) at the
// picture's top-left corner and (1, 1) at its bottom-right one.
//
// Plain values; any thread.

#include "model/GuidePoint.h"
#include "model/GuideRect.h"
#include "model/GuideStep.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace nembor {

struct CanvasLayout {
    static constexpr double margin = 20;

    double pixelWidth = 1;
    double pixelHeight = 1;
    GuideRect shown{0, 0, 1, 1};
    QRectF frame;     // where the shown region is drawn
    double scale = 1; // view points per picture pixel

    // The layout of a step in a canvas of `size` points; `cropTool` shows the whole picture.
    static CanvasLayout fit(const GuideStep& step, bool cropTool, QSizeF size);

    // The whole picture in view points (equal to `frame` when the whole picture shows).
    QRectF pictureRect() const;
    // The width unit of every stroke: 1/400 of the shorter side, at least 2 picture pixels.
    double lineUnit() const;
    QPointF viewPoint(GuidePoint point) const;
    QRectF viewRect(GuideRect rect) const;
    // Not clamped.
    GuidePoint fraction(QPointF point) const;
};

// The region of the picture a step shows: its crop, the whole picture without one or while
// cropping.
GuideRect shownRegion(const GuideStep& step, bool cropTool);

// An arrow in view points: the shaft (from the tail to inside the head) and the head triangle.
struct ArrowShape {
    QPointF shaftStart;
    QPointF shaftEnd;
    QPolygonF head; // tip, then the two base corners
    double headLength = 0;
};
// None when the two ends lie one point or less apart.
std::optional<ArrowShape> arrowShape(QPointF start, QPointF end, double lineUnit, double scale);

GuidePoint clamped(GuidePoint point);

} // namespace nembor
