#pragma once

// The desktop's short event sounds, by the names the application uses: "Tink" as a capture
// begins and "Pop" once a capture is saved. Each name stands for an event sound of the
// freedesktop sound theme ("Tink" the message sound, "Pop" the completion sound), looked up in the
// XDG data folders and played through the sound server's own player (paplay), started directly
// with the file as its only argument. Nothing plays when the theme or the player is missing.
//
// Main thread only (the player runs as a detached process).

#include <QString>

#include <optional>

namespace nembor {

// The theme's file for a sound name, or none (unknown name, no theme installed).
std::optional<QString> namedSoundFile(const QString& name);
// Starts playing and returns at once; false when nothing could be played.
bool playNamedSound(const QString& name);

} // namespace nembor
