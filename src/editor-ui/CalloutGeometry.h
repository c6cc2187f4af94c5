#pragma once

// The callout sheet's rules without painting: fitting the still picture into the canvas, points
// between frame fractions and canvas points, the handles and the hit test of a callout, what a
// drag on the canvas does, the arrow's outline, and the working copy after a change of kind.
//
// Frame fractions measure x from the left and y from the top, 0–1; canvas points are the
// canvas widget's own coordinates.

#include "model/Callout.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace nembor {

QPointF calloutCanvasPoint(FocusPoint point, const QRectF& image);
// The fraction of a canvas point, held to 0–1.
FocusPoint calloutFraction(QPointF point, const QRectF& image);
// The canvas points of a and b; none for numbers and notes.
std::vector<QPointF> calloutHandlePoints(const Callout& callout, const QRectF& image);
// Whether a drag starting at a canvas point moves the callout.
bool calloutHits(const Callout& callout, const QRectF& image, QPointF point);

// What a drag on the canvas does, decided at its start.
struct CalloutDrag {
    enum class Kind { draw, move, handleA, handleB };
    Kind kind = Kind::draw;
    FocusPoint anchor; // draw: where it started; move: the fraction where it started
    Callout start;     // move: the callout as it was
};
// Handle a within 12 points, else handle b, else a move when the callout is hit, else a new shape.
CalloutDrag classifyCalloutDrag(const Callout& callout, const QRectF& image, QPointF start);
// The callout with the drag applied for the pointer at fraction p.
Callout applyCalloutDrag(Callout callout, const CalloutDrag& drag, FocusPoint p);

// An arrow's outline in canvas points, from its tail to its tip; empty at 2 points or less.
QPainterPath arrowPath(QPointF from, QPointF to);

// The working copy after choosing another kind: the new kind's defaults, the id, times and
// entrance kept, the colour kept unless a spotlight is involved, the points carried over where the
// shapes correspond, clamped to the recording.
Callout changeCalloutKind(const Callout& from, Callout::Kind kind, std::int64_t nextNumber, double duration);

// The hint under the kind picker.
QString calloutHint(Callout::Kind kind);
// A note's text is black on light colours (red plus green above 1.4), else white.
bool calloutNoteTextIsBlack(const RGBA& color);

} // namespace nembor
