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

// The text of the control under the click (fractions of the picture from its top-left corner),
// read within a 640 x 140 pixel area around it. When the click lies on a control of its own (a
// key, a button: a ground set apart by an outline or its own fill) only that control's words are
// read, and a control without words (an icon) gives nothing. Elsewhere the label nearest to the
// click within 24 pixels
// counts: the words of a line, split where they lie further apart than the words of one title, so
// that the titles of neighbouring controls are not taken together. Labels longer than 40
// characters are skipped. Nothing when the area is too small, recognition fails or no label is
// near. Dark letters on a light ground and light letters on a dark or coloured one are both read.
std::optional<QString> recognizeTextNearClick(const QImage& picture, double x, double y);

// The pixels read around a click: 640 x 140 centred on it, cut to the picture; empty when that
// leaves 8 pixels or less either way.
QRect textAreaAroundClick(QSize picture, double x, double y);

} // namespace nembor
