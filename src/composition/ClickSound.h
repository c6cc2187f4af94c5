#pragma once

// The click sound set is a stored record of the project model; this header keeps older includes
// building.

#include "model/ClickSound.h"
