#include "settings-ui/SettingsPermissions.h"

#include "platform/audio/AudioCapture.h"
#include "platform/camera/CameraCapture.h"
#include "platform/capture/ScreenContent.h"
#include "platform/input/RawInputMonitor.h"
#include "platform/speech/SpeechModel.h"

#include <QCoreApplication>
#include <QTimer>

namespace nembor {

namespace {

bool deniedScreenRecording = false;

QString localized(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

const char* const titleComment =
    "Settings > Permissions: privacy permission, named as in System Settings > Privacy & Security";

} // namespace

QString permissionTitle(PrivacyPermission permission) {
    switch (permission) {
    case PrivacyPermission::screenRecording:
        return localized("Screen & System Audio Recording", titleComment);
    case PrivacyPermission::camera:
        return localized("Camera", titleComment);
    case PrivacyPermission::microphone:
        return localized("Microphone", titleComment);
    case PrivacyPermission::inputMonitoring:
        return localized("Input Monitoring", titleComment);
    case PrivacyPermission::speechRecognition:
        return localized("Speech Recognition", titleComment);
    }
    return {};
}

QString permissionPurpose(PrivacyPermission permission) {
    switch (permission) {
    case PrivacyPermission::screenRecording:
        return localized("Needed for every recording.",
                         "Settings > Permissions: what the Screen Recording permission is for");
    case PrivacyPermission::camera:
        return localized("Needed for the camera bubble.",
                         "Settings > Permissions: what the Camera permission is for");
    case PrivacyPermission::microphone:
        return localized("Needed to record your voice.",
                         "Settings > Permissions: what the Microphone permission is for");
    case PrivacyPermission::inputMonitoring:
        return localized("Needed for typing sounds. Nembor notes when you type, never what.",
                         "Settings > Permissions: what the Input Monitoring permission is for");
    case PrivacyPermission::speechRecognition:
        return localized("Needed for captions. Recognition runs on this computer.",
                         "Settings > Permissions: what the Speech Recognition permission is for");
    }
    return {};
}

QString permissionSymbol(PrivacyPermission permission) {
    switch (permission) {
    case PrivacyPermission::screenRecording:
        return QStringLiteral("rectangle.dashed.badge.record");
    case PrivacyPermission::camera:
        return QStringLiteral("camera");
    case PrivacyPermission::microphone:
        return QStringLiteral("mic");
    case PrivacyPermission::inputMonitoring:
        return QStringLiteral("keyboard");
    case PrivacyPermission::speechRecognition:
        return QStringLiteral("captions.bubble");
    }
    return {};
}

CapabilityProbe CapabilityProbe::current() {
    CapabilityProbe probe;
    if (auto screen = probeScreenCapture(); !screen) probe.screenProblem = screen.error().message;
    switch (cameraAccess()) {
    case CameraAccess::available:
        probe.camera = Camera::available;
        break;
    case CameraAccess::noAccess:
        probe.camera = Camera::noAccess;
        break;
    case CameraAccess::none:
        probe.camera = Camera::none;
        break;
    }
    probe.microphoneSource = AudioCapture::hasSource(AudioDevice::microphone);
    probe.xinput2 = RawInputMonitor::isAvailable();
    probe.speechModel = !SpeechModel::installed().empty();
    return probe;
}

PermissionStates permissionStates(const CapabilityProbe& probe) {
    using A = PermissionAuthorization;
    const auto of = [](bool works) { return works ? A::granted : A::denied; };
    A camera = A::notDetermined;
    if (probe.camera == CapabilityProbe::Camera::available) camera = A::granted;
    if (probe.camera == CapabilityProbe::Camera::noAccess) camera = A::denied;
    return {{PrivacyPermission::screenRecording, of(!probe.screenProblem)},
            {PrivacyPermission::camera, camera},
            {PrivacyPermission::microphone, of(probe.microphoneSource)},
            {PrivacyPermission::inputMonitoring, of(probe.xinput2)},
            {PrivacyPermission::speechRecognition, of(probe.speechModel)}};
}

PermissionRowState rowState(PrivacyPermission permission,
                            std::optional<PermissionAuthorization> authorization, bool opened) {
    const bool pending = opened && (permission == PrivacyPermission::screenRecording ||
                                    permission == PrivacyPermission::inputMonitoring);
    switch (authorization.value_or(PermissionAuthorization::notDetermined)) {
    case PermissionAuthorization::granted:
        return PermissionRowState::granted;
    case PermissionAuthorization::restricted:
        return PermissionRowState::restricted;
    case PermissionAuthorization::notDetermined:
        return pending ? PermissionRowState::restart : PermissionRowState::notAsked;
    case PermissionAuthorization::denied:
        return pending ? PermissionRowState::restart : PermissionRowState::off;
    }
    return PermissionRowState::notAsked;
}

SettingsPermissions::SettingsPermissions(Reader reader, QObject* parent)
    : QObject(parent), reader_(std::move(reader)), timer_(new QTimer(this)) {
    timer_->setInterval(refreshMilliseconds);
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, &SettingsPermissions::refresh);
    assign(reader_());
}

bool SettingsPermissions::isRunning() const {
    return timer_->isActive();
}

void SettingsPermissions::assign(const CapabilityProbe& probe) {
    authorizations_ = permissionStates(probe);
    screenProblem_ = probe.screenProblem;
    noCamera_ = probe.camera == CapabilityProbe::Camera::none;
    const auto screen = authorizations_.find(PrivacyPermission::screenRecording);
    deniedScreenRecording =
        screen != authorizations_.end() && screen->second == PermissionAuthorization::denied;
}

void SettingsPermissions::refresh() {
    const CapabilityProbe probe = reader_();
    if (permissionStates(probe) == authorizations_ && probe.screenProblem == screenProblem_ &&
        (probe.camera == CapabilityProbe::Camera::none) == noCamera_)
        return;
    assign(probe);
    Q_EMIT changed();
}

void SettingsPermissions::start() {
    refresh();
    if (!timer_->isActive()) timer_->start();
}

void SettingsPermissions::stop() {
    timer_->stop();
}

PermissionRowState SettingsPermissions::rowState(PrivacyPermission permission) const {
    if (permission == PrivacyPermission::camera && noCamera_) return PermissionRowState::noDevice;
    const auto found = authorizations_.find(permission);
    return nembor::rowState(permission,
                            found == authorizations_.end() ? std::nullopt : std::optional(found->second),
                            opened_.contains(permission));
}

bool SettingsPermissions::screenRecordingDenied() {
    return deniedScreenRecording;
}

} // namespace nembor
