#pragma once

// What the Settings window works on: the application-wide models its pages bind to (the shared
// ones in the application, models over a test's own store in tests) and the outward steps that
// belong to the application shell, handed in as functions (showing the welcome, help and review
// windows, restarting, the recording controller's capture switches and the displays it records).
// An unset function leaves its control without effect.
//
// Threads: main thread only.

#include "model/RecordingDisplay.h"
#include "settings-kit/RZBinding.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace nembor {

class BrandKit;
class InstallCount;
class LookLibrary;
class Preferences;
class Reviews;
class SettingsStore;
class SoundLibrary;
class StorageLocations;
class SyncSettingsSwitch;
class Updates;

// The recording controller's switches that the Recording page shows (the same ones the home
// window shows before each recording).
struct RecordingSwitches {
    RZBinding<bool> camera;
    RZBinding<std::optional<QString>> cameraDeviceID;
    RZBinding<bool> systemAudio;
    RZBinding<bool> microphone;
    // Calls back on every change of the switches, for as long as the context object lives.
    std::function<void(QObject* context, std::function<void()> changed)> observe;
    // The displays that can be recorded, with their frame rates (from RandR).
    std::function<std::vector<RecordingDisplay>()> displays;
};

struct SettingsHooks {
    std::function<void()> showWelcomeWindow;
    std::function<void()> showHelpWindow;
    std::function<void()> showReviewWindow;
    // Starts a new instance of the application and ends this one.
    std::function<void()> relaunchApp;
    // Opens a web link in the browser; the default opens only https and mailto links.
    std::function<void(const QUrl&)> openWebLink;
    // Shows a folder in the file manager.
    std::function<void(const QString&)> showFolder;
    RecordingSwitches recording;
    // The build's copyright line, shown at the foot of the About page; none when empty.
    QString copyright;
};

struct SettingsModels {
    SettingsStore& defaults;
    Preferences& preferences;
    SyncSettingsSwitch& syncSwitch;
    Updates& updates;
    InstallCount& installCount;
    Reviews& reviews;
    SoundLibrary& sounds;
    StorageLocations& storage;
    BrandKit& brand;
    LookLibrary& looks;

    // The application's shared models.
    static SettingsModels shared();
};

struct SettingsContext {
    SettingsModels models;
    SettingsHooks hooks;
};

// The hooks with the defaults this library can fill itself (web links, folders); the rest unset.
SettingsHooks defaultSettingsHooks();

} // namespace nembor
