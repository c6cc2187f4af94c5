#pragma once

// The Recording page: the frame rate of each display (its choices from RandR), the countdown, the
// camera and which one, computer audio and microphone, key logging for typing sounds and the
// shortcut overlay with its privacy texts, and a notice while input monitoring is unavailable.
// Rows follow their owners as they change, whichever window changed them.
//
// Threads: main thread only.

#include "settings-kit/RZPage.h"
#include "settings-ui/SettingsContext.h"

#include <functional>

class QComboBox;

namespace nembor {

class RZGroup;
class RZRow;
class RZToggleRow;

class RecordingSettings : public RZPage {
    Q_OBJECT
public:
    // inputMonitoring: whether key logging works on this computer (XInput2).
    RecordingSettings(const SettingsContext& context, std::function<bool()> inputMonitoring,
                      QWidget* parent = nullptr);

    // "60 fps".
    static QString frameRateTitle(std::int64_t rate);
    // Whether the notice shows: a keyboard switch on, no input monitoring, and asked before.
    static bool showsInputNotice(bool recordTyping, bool recordShortcuts, bool inputMonitoring,
                                 bool requested);

    QComboBox* countdownMenu() const { return countdown_; }
    QComboBox* cameraMenu() const { return camera_; }
    RZToggleRow* cameraSwitchRow() const { return cameraSwitch_; }
    RZRow* cameraRow() const { return cameraRow_; }
    RZToggleRow* typingRow() const { return typing_; }
    QWidget* inputNotice() const { return notice_; }
    const std::vector<QComboBox*>& displayMenus() const { return displayMenus_; }

private:
    void buildDisplays();
    void refresh();
    // After a keyboard switch changed: note the one request for input monitoring.
    void requestInputMonitoring(bool on);

    SettingsContext context_;
    std::function<bool()> inputMonitoring_;
    RZGroup* video_;
    std::vector<RZRow*> displayRows_;
    std::vector<QComboBox*> displayMenus_;
    std::vector<RecordingDisplay> displays_;
    QComboBox* countdown_;
    RZToggleRow* cameraSwitch_;
    QComboBox* camera_;
    RZRow* cameraRow_;
    RZToggleRow* systemAudio_;
    RZToggleRow* microphone_;
    RZToggleRow* typing_;
    RZToggleRow* shortcuts_;
    QWidget* notice_;
};

} // namespace nembor
