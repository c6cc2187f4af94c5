#pragma once

// Whether this computer's screen can be recorded, and what the home and welcome windows say about
// it. There is no permission to grant on X11: the screen can be recorded when an X11 display with
// the extensions capture needs is reachable. In a Wayland session it cannot, and the windows say
// in one sentence that recording needs an X11 session.
//
// currentScreenAccess() opens a connection to the X server (main thread, brief). The rest are pure
// functions; any thread may call them.

#include <QString>
#include <QStringList>

#include <optional>

namespace nembor {

struct ScreenAccess {
    bool granted = false;
    bool waylandSession = false;
    QString reason; // why the screen cannot be recorded; empty when granted

    bool operator==(const ScreenAccess&) const = default;
};

// The preflight: probes the X display's capture extensions.
ScreenAccess currentScreenAccess();
// The session type from XDG_SESSION_TYPE and WAYLAND_DISPLAY.
bool isWaylandSession();

// "Recording needs an X11 session…".
QString waylandSentence();

// The home window's line under the mode help: in a Wayland session whenever recording is not
// possible; otherwise only after an earlier attempt (the user default "screenRecordingRequested").
std::optional<QString> homePermissionText(const ScreenAccess& access, bool requested);
// The buttons of the home window's "Recording" alert, the cancel button last: the settings page
// of other desktops has no counterpart here, so only "Relaunch" joins "OK" while access is missing.
QStringList recordingAlertButtons(bool permissionGranted);

// The first card of the welcome window.
enum class WelcomePermission { granted, asked, notAsked };

WelcomePermission welcomePermission(bool granted, bool requested);
QString welcomePermissionDetail(WelcomePermission state, bool waylandSession);
// The buttons beside the card's text: "Continue", "Restart Nembor" or none.
QStringList welcomePermissionButtons(WelcomePermission state);
// "Get Started" or "Later".
QString welcomeBottomButtonTitle(WelcomePermission state);

} // namespace nembor
