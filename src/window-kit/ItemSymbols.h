#pragma once

// The symbols that stand for callout kinds and camera layouts wherever a window shows them (the
// timeline's lanes and Add menu, the callout editor, the inspector's sections).

#include "model/Callout.h"
#include "model/CameraMoment.h"

#include <QString>

namespace nembor {

QString calloutSymbolName(Callout::Kind kind);
QString cameraLayoutSymbolName(CameraMoment::Layout layout);

} // namespace nembor
