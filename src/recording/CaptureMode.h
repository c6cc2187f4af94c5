#pragma once

// The capture mode is a stored record of the project model, and the pause reasons have a file of
// their own; this header keeps older includes building.

#include "model/CaptureMode.h"
#include "recording/PauseReason.h"
