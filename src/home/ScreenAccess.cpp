#include "home/ScreenAccess.h"

#include "platform/capture/ScreenContent.h"

#include <QCoreApplication>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("ScreenAccess", text, comment);
}

} // namespace

ScreenAccess currentScreenAccess() {
    ScreenAccess access;
    access.waylandSession = isWaylandSession();
    if (auto probed = probeScreenCapture(); probed)
        access.granted = true;
    else
        access.reason = probed.error().message;
    return access;
}

bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString waylandSentence() {
    return tr(
        "Recording needs an X11 session: choose one at the login screen, then start Kavrel Nembor again.",
        "Shown in a Wayland session, where the screen cannot be recorded");
}

std::optional<QString> homePermissionText(const ScreenAccess& access, bool requested) {
    if (access.granted) return std::nullopt;
    if (access.waylandSession) return waylandSentence();
    if (!requested) return std::nullopt;
    //: Home window, when the screen cannot be recorded; the reason follows
    return tr("Screen recording is off: ") + access.reason;
}

QStringList recordingAlertButtons(bool permissionGranted) {
    QStringList buttons;
    //: Button of the recording alert that starts the application anew
    if (!permissionGranted) buttons << tr("Relaunch");
    buttons << tr("OK");
    return buttons;
}

WelcomePermission welcomePermission(bool granted, bool requested) {
    if (granted) return WelcomePermission::granted;
    return requested ? WelcomePermission::asked : WelcomePermission::notAsked;
}

QString welcomePermissionDetail(WelcomePermission state, bool waylandSession) {
    if (state == WelcomePermission::granted) return tr("Done. Kavrel Nembor can record your screen.");
    if (waylandSession) return waylandSentence();
    if (state == WelcomePermission::asked)
        return tr(
            "Recording needs an X11 display with the Composite, Damage, MIT-SHM and RandR extensions. A "
            "change there applies after Kavrel Nembor restarts.");
    return tr("Kavrel Nembor checks that it can record the screen of this computer. Recordings stay on this "
              "computer.");
}

QStringList welcomePermissionButtons(WelcomePermission state) {
    switch (state) {
    case WelcomePermission::granted:
        return {};
    case WelcomePermission::asked:
        return {tr("Restart Nembor")};
    case WelcomePermission::notAsked:
        return {tr("Continue")};
    }
    return {};
}

QString welcomeBottomButtonTitle(WelcomePermission state) {
    return state == WelcomePermission::granted ? tr("Get Started") : tr("Later");
}

} // namespace nembor
