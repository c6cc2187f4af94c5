#pragma once

// The editor model's clock is the document models' shared one (the guide editor model of the
// project's Guide tab measures its undo steps and saves on the same clock).

#include "platform/core/ModelClock.h"

namespace nembor {

using EditorClock = ModelClock;

} // namespace nembor
