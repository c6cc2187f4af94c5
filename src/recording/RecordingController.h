#pragma once

// The recording controller's switches, each under its own key of the user defaults: what a video
// recording captures besides the screen ("recordCamera", "cameraDeviceID", "recordSystemAudio",
// "recordMicrophone") and what a guide recording captures ("guideRecordCamera",
// "guideRecordSystemAudio", "guideRecordMicrophone", "guideStepsOnClick"). Each setter stores its
// key at once and announces only a real change. reloadFromDefaults() re-reads the switches after
// settings synchronisation rewrote them.
//
// Threads: main thread only.

#include "platform/core/SettingsStore.h"

#include <QObject>
#include <QString>

#include <optional>

namespace nembor {

class RecordingController : public QObject {
    Q_OBJECT

public:
    explicit RecordingController(SettingsStore& defaults, QObject* parent = nullptr);
    // The application's controller over the shared user defaults, made on first use.
    static RecordingController& shared();

    bool camera() const { return camera_; }
    // None: the automatic camera.
    const std::optional<QString>& cameraDeviceID() const { return cameraDeviceID_; }
    bool systemAudio() const { return systemAudio_; }
    bool microphone() const { return microphone_; }
    bool guideCamera() const { return guideCamera_; }
    bool guideSystemAudio() const { return guideSystemAudio_; }
    bool guideMicrophone() const { return guideMicrophone_; }
    bool guideStepsOnClick() const { return guideStepsOnClick_; }

    void setCamera(bool on);
    void setCameraDeviceID(const std::optional<QString>& id);
    void setSystemAudio(bool on);
    void setMicrophone(bool on);
    void setGuideCamera(bool on);
    void setGuideSystemAudio(bool on);
    void setGuideMicrophone(bool on);
    void setGuideStepsOnClick(bool on);

    // Re-reads the seven capture switches (absent keys take the defaults: off, and steps on click
    // on) and assigns those that differ, without writing them back.
    void reloadFromDefaults();

Q_SIGNALS:
    void switchesChanged();
    void cameraDeviceIDChanged();

private:
    void store(bool& field, const char* key, bool value);

    SettingsStore& defaults_;
    bool camera_ = false;
    std::optional<QString> cameraDeviceID_;
    bool systemAudio_ = false;
    bool microphone_ = false;
    bool guideCamera_ = false;
    bool guideSystemAudio_ = false;
    bool guideMicrophone_ = false;
    bool guideStepsOnClick_ = true;
};

} // namespace nembor
