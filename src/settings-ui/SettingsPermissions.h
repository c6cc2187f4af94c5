#pragma once

// What the Permissions page shows: the five capabilities the application needs from this computer,
// read by the platform's checks (an X11 display with the capture extensions, a camera that opens, the
// sound source a microphone recording opens, XInput2, an installed speech model), kept as observable states
// that a 2-second timer refreshes while the Settings window is open, and the state of each row.
//
// No capability here is granted by a settings pane of the desktop, so the page opens none: the
// "Open Settings" step has no target on this system and is not offered.
//
// Threads: main thread only; the timer fires on the main loop.

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QTimer;

namespace nembor {

enum class PrivacyPermission { screenRecording, camera, microphone, inputMonitoring, speechRecognition };
enum class PermissionAuthorization { notDetermined, granted, denied, restricted };
enum class PermissionRowState { granted, notAsked, off, restricted, restart, noDevice };

inline constexpr std::array allPrivacyPermissions{
    PrivacyPermission::screenRecording, PrivacyPermission::camera, PrivacyPermission::microphone,
    PrivacyPermission::inputMonitoring, PrivacyPermission::speechRecognition};

QString permissionTitle(PrivacyPermission permission);
QString permissionPurpose(PrivacyPermission permission);
QString permissionSymbol(PrivacyPermission permission);

// What the platform's checks found.
struct CapabilityProbe {
    enum class Camera { available, noAccess, none };
    std::optional<QString> screenProblem; // none: screen capture works
    Camera camera = Camera::none;
    bool microphoneSource = false; // a recording with the microphone finds its source
    bool xinput2 = false;
    bool speechModel = false;

    // Runs the checks of this computer (each opens and closes what it looks at).
    static CapabilityProbe current();
};

using PermissionStates = std::map<PrivacyPermission, PermissionAuthorization>;

// The states a probe stands for: a capability that works is granted; one that is missing or not
// reachable for this user is denied; no camera at all is not determined.
PermissionStates permissionStates(const CapabilityProbe& probe);

// A row's state from its stored authorization and whether its pane was opened from the page.
PermissionRowState rowState(PrivacyPermission permission,
                            std::optional<PermissionAuthorization> authorization, bool opened);

class SettingsPermissions : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<CapabilityProbe()>;

    // Reads the states at once (which also sets screenRecordingDenied).
    explicit SettingsPermissions(Reader reader = CapabilityProbe::current, QObject* parent = nullptr);

    const PermissionStates& authorizations() const { return authorizations_; }
    const std::set<PrivacyPermission>& opened() const { return opened_; }
    // The sentence of the failed screen check (such as the one asking for an X11 session).
    const std::optional<QString>& screenProblem() const { return screenProblem_; }
    bool isRunning() const;

    // Reads the states and takes them when they differ.
    void refresh();
    // Refreshes and starts the 2-second timer unless it runs.
    void start();
    // Stops the timer; the states stay.
    void stop();
    // The camera's row says "No camera found" while the computer has no camera at all.
    PermissionRowState rowState(PrivacyPermission permission) const;

    // True while the stored states hold screen recording as denied.
    static bool screenRecordingDenied();

    static constexpr int refreshMilliseconds = 2000;

Q_SIGNALS:
    void changed();

private:
    void assign(const CapabilityProbe& probe);

    Reader reader_;
    PermissionStates authorizations_;
    std::optional<QString> screenProblem_;
    bool noCamera_ = false;
    std::set<PrivacyPermission> opened_;
    QTimer* timer_ = nullptr;
};

} // namespace nembor
