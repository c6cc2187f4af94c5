#pragma once

// The editor's time text lives with the model, so that the guide window shows times in the same form.
#include "model/EditorTimeText.h"
