#pragma once

// The Permissions page: one row per capability with its symbol, title, purpose and state
// ("Allowed", "Not asked yet", "Off", "Restricted", or "Restart Nembor"), and, when the screen
// check failed, its sentence (such as the one that asks for an X11 session). Rows follow the
// model's states as the refresh timer reads them.
//
// Threads: main thread only.

#include "settings-kit/RZPage.h"
#include "settings-ui/SettingsPermissions.h"

#include <functional>
#include <map>

class QLabel;

namespace nembor {

class PermissionSettingsView : public RZPage {
    Q_OBJECT
public:
    PermissionSettingsView(SettingsPermissions& permissions, std::function<void()> relaunchApp,
                           QWidget* parent = nullptr);

    // The text the state shows ("Allowed", ...); the restart state shows a button with this title.
    static QString stateText(PermissionRowState state);
    QWidget* stateView(PrivacyPermission permission) const { return states_.at(permission); }
    QLabel* screenProblem() const { return screenProblem_; }

private:
    void refresh();

    SettingsPermissions& permissions_;
    std::function<void()> relaunchApp_;
    std::map<PrivacyPermission, QWidget*> slots_;
    std::map<PrivacyPermission, QWidget*> states_;
    QLabel* screenProblem_;
};

} // namespace nembor
