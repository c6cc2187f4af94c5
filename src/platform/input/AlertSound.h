#pragma once

// The desktop's alert sound: rings the X display's bell, which the desktop turns into its alert
// sound (or a flash). Without a display it does nothing. Any thread.

namespace nembor {

void playAlertSound();

} // namespace nembor
