#pragma once

// The General page: the appearance and the recording start and stop sound, settings
// synchronisation, updates, the installation count (only while it is available), the review row
// and the way back to the welcome guide and the help window.
//
// Threads: main thread only.

#include "settings-kit/RZPage.h"

namespace nembor {

class RZToggleRow;
struct SettingsContext;

class GeneralSettings : public RZPage {
    Q_OBJECT
public:
    explicit GeneralSettings(const SettingsContext& context, QWidget* parent = nullptr);

    QWidget* appearancePicker() const { return appearance_; }
    RZToggleRow* playSoundsRow() const { return playSounds_; }

private:
    QWidget* appearance_;
    RZToggleRow* playSounds_;
};

} // namespace nembor
