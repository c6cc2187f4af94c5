#include "recording/RecordingController.h"

namespace nembor {

namespace {

struct Switch {
    const char* key;
    bool fallback;
    bool RecordingController::*field;
};

} // namespace

RecordingController::RecordingController(SettingsStore& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    cameraDeviceID_ = defaults_.textValue(QStringLiteral("cameraDeviceID"));
    reloadFromDefaults();
}

RecordingController& RecordingController::shared() {
    static RecordingController* controller = new RecordingController(SettingsStore::shared());
    return *controller;
}

void RecordingController::store(bool& field, const char* key, bool value) {
    defaults_.setBool(QString::fromLatin1(key), value);
    if (field == value) return;
    field = value;
    Q_EMIT switchesChanged();
}

void RecordingController::setCamera(bool on) {
    store(camera_, "recordCamera", on);
}
void RecordingController::setSystemAudio(bool on) {
    store(systemAudio_, "recordSystemAudio", on);
}
void RecordingController::setMicrophone(bool on) {
    store(microphone_, "recordMicrophone", on);
}
void RecordingController::setGuideCamera(bool on) {
    store(guideCamera_, "guideRecordCamera", on);
}
void RecordingController::setGuideSystemAudio(bool on) {
    store(guideSystemAudio_, "guideRecordSystemAudio", on);
}
void RecordingController::setGuideMicrophone(bool on) {
    store(guideMicrophone_, "guideRecordMicrophone", on);
}
void RecordingController::setGuideStepsOnClick(bool on) {
    store(guideStepsOnClick_, "guideStepsOnClick", on);
}

void RecordingController::setCameraDeviceID(const std::optional<QString>& id) {
    const QString key = QStringLiteral("cameraDeviceID");
    if (id)
        defaults_.setText(key, *id);
    else
        defaults_.remove(key);
    if (cameraDeviceID_ == id) return;
    cameraDeviceID_ = id;
    Q_EMIT cameraDeviceIDChanged();
}

void RecordingController::reloadFromDefaults() {
    static const Switch switches[] = {
        {"recordMicrophone", false, &RecordingController::microphone_},
        {"recordSystemAudio", false, &RecordingController::systemAudio_},
        {"recordCamera", false, &RecordingController::camera_},
        {"guideRecordMicrophone", false, &RecordingController::guideMicrophone_},
        {"guideRecordSystemAudio", false, &RecordingController::guideSystemAudio_},
        {"guideRecordCamera", false, &RecordingController::guideCamera_},
        {"guideStepsOnClick", true, &RecordingController::guideStepsOnClick_},
    };
    bool changed = false;
    for (const auto& s : switches) {
        const bool value = defaults_.boolValue(QString::fromLatin1(s.key), s.fallback);
        if (this->*s.field != value) {
            this->*s.field = value;
            changed = true;
        }
    }
    if (changed) Q_EMIT switchesChanged();
}

} // namespace nembor
