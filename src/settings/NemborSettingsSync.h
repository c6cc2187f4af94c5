#pragma once

// This application's settings synchronisation: the app id ("nembor"), the 72 synced settings with
// their user-defaults keys, sync keys and acceptance rules, what drives the engine (every change of
// the user defaults, the application becoming active) and the models that re-read their settings
// after a file has been applied.
//
// Synced: the appearance, recording sounds, countdown, capture switches of video and guide
// recordings, guide export format and capture animation, caption language, click and typing sound
// sets, the automatic update check, brand colour and font, saved looks and 51 values of the style
// for new projects. Not synced: the logo picture, storage folders, per-display frame rates,
// window positions and the engine's own keys.
//
// A value from the file that does not fit its setting (wrong JSON type, a choice not allowed, text
// too long, a caption language that is no language tag) is ignored without a message; the other
// values of the file are applied all the same.
//
// Threads: main thread only.

#include "settings/SettingsSync.h"
#include "settings/SyncStyleValues.h"

#include <functional>
#include <vector>

namespace nembor::NemborSettingsSync {

inline constexpr char appID[] = "nembor";
inline constexpr char appName[] = "Kavrel Nembor";

// The models above this library that re-read their settings after a file was applied; the
// application installs them at start-up. An unset one is skipped.
struct Reloaders {
    std::function<void()> recordingController; // RecordingController::reloadFromDefaults
    std::function<void()> soundLibrary;        // SoundLibrary::reloadFromDefaults
    std::function<void()> updateSwitch;        // announces Updates::checkForUpdates again
};
void setReloaders(Reloaders reloaders);

// The 72 entries in order, all reading and writing the given store. The caption language's default
// is the current locale's language tag, taken now.
std::vector<SyncedSetting> syncedSettings(SettingsStore& defaults);

// Whether a text is a well-formed language tag ("en", "pt-BR", "zh-Hant-TW", "de-CH-1996").
bool isLanguageTag(const QString& text);

// The engine's onApply: the preferences, the recording controller, the sound library, the brand
// kit, the look library and the update switch re-read their settings, in this order.
void reloadAfterApply();

// Configures the engine for this application over the store: the table, the folder restored, the
// current values taken as the last snapshot, and every change of the store noted as a local
// change; the application becoming active pulls. Does not start it.
void configure(SettingsSync& engine, SettingsStore& defaults, std::function<void()> onApply);

// Configures and starts the application's engine. Does nothing under a test program.
void start();

} // namespace nembor::NemborSettingsSync
