#pragma once

// Why a capture session is paused, and the explanation the control bar shows for it. Pure
// functions; any thread may call them (the texts are translated with the current locale).

#include <QString>

#include <optional>

namespace nembor {

enum class PauseReason { user, sleep, displaySleep, userSwitched };

// The explanation the control bar shows; none when the person paused.
std::optional<QString> message(PauseReason reason);

} // namespace nembor
