#pragma once

// The texts of the guide window's step list, decided from the step alone.
//
// Plain functions; any thread.

#include "model/GuideStep.h"

#include <QString>

namespace nembor {

// The title a row shows: the trimmed title, else the first non-empty line of the text (trimmed),
// else "Step N".
QString stepRowTitle(const GuideStep& step, qint64 number);
// What a screen reader reads for the row: "Step N, " and the row title.
QString stepRowAccessibleName(const GuideStep& step, qint64 number);

} // namespace nembor
