#pragma once

// A ready description for a step captured at a click, read from its picture on this computer:
// the text right under the click, as in Click “Save”.
//
// Blocking: call away from the main thread. Keeps no state; any thread (each thread uses its own
// recognition engine).

#include "model/GuideStep.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

namespace nembor {

// The localized Click “T”. for the text under the step's click; nothing for a step without a
// click point or when no text lies near it.
std::optional<QString> suggestStepDescription(const GuideStep& step, const QImage& picture);

// The text nearest to the click (fractions of the picture from its top-left corner) within a
// 640 x 140 pixel area around it; nothing when the area is too small, recognition fails or no
// line of at most 40 characters lies within 24 pixels of the click. Dark letters on a light ground
// and light letters on a dark or coloured one are both read.
std::optional<QString> recognizeTextNearClick(const QImage& picture, double x, double y);

// The pixels read around a click: 640 x 140 centred on it, cut to the picture; empty when that
// leaves 8 pixels or less either way.
QRect textAreaAroundClick(QSize picture, double x, double y);

} // namespace nembor
