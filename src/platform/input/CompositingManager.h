#pragma once

// Whether a compositing manager runs on the X display: only then do translucent windows show as
// translucent (elsewhere their clear parts would be black). Any thread.

namespace nembor {

// True when the screen's "_NET_WM_CM_S<n>" selection has an owner; false without a display.
bool hasCompositingManager();

} // namespace nembor
