#pragma once

// The keys of the user defaults that more than one part of the application reads or writes, each
// named once here: the record that owns a setting, the settings synchronisation table and the
// settings pages all use these names. Keys that only one file ever touches stay in that file.

namespace nembor::SettingsKey {

// General choices (Preferences).
inline constexpr char appearance[] = "appearance";
inline constexpr char playSounds[] = "playSounds";
inline constexpr char countdown[] = "countdown";
inline constexpr char displayFrameRates[] = "displayFrameRates";
inline constexpr char recordTyping[] = "recordTyping";
inline constexpr char recordShortcuts[] = "recordShortcuts";
inline constexpr char guideCaptureAnimation[] = "guideCaptureAnimation";

// Capture switches (the recording controller).
inline constexpr char captureMode[] = "captureMode";
inline constexpr char recordCamera[] = "recordCamera";
inline constexpr char cameraDeviceID[] = "cameraDeviceID";
inline constexpr char recordSystemAudio[] = "recordSystemAudio";
inline constexpr char recordMicrophone[] = "recordMicrophone";
inline constexpr char guideRecordCamera[] = "guideRecordCamera";
inline constexpr char guideRecordSystemAudio[] = "guideRecordSystemAudio";
inline constexpr char guideRecordMicrophone[] = "guideRecordMicrophone";
inline constexpr char guideStepsOnClick[] = "guideStepsOnClick";
// Set when the application has asked for screen capture, and when the Recording page has asked
// for input monitoring.
inline constexpr char screenRecordingRequested[] = "screenRecordingRequested";
inline constexpr char inputMonitoringRequested[] = "inputMonitoringRequested";

// Sounds (the sound library).
inline constexpr char clickSound[] = "clickSound";
inline constexpr char typingSound[] = "typingSound";

// Brand kit.
inline constexpr char brandColor[] = "brandColor";
inline constexpr char brandFont[] = "brandFont";

// Online services.
inline constexpr char checkForUpdates[] = "checkForUpdates";
inline constexpr char countInstallation[] = "countInstallation";
inline constexpr char reviewSent[] = "reviewSent";

} // namespace nembor::SettingsKey
