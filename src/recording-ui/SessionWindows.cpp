#include "recording-ui/SessionWindows.h"

#include "recording-ui/CountdownPanel.h"
#include "recording-ui/RecordingStatusItem.h"
#include "recording-ui/SessionControlPanel.h"

namespace nembor {

SessionViews sessionWindows(SettingsStore& settings) {
    SessionViews views;
    views.showCountdown = [](QScreen* screen, int seconds, std::function<void()> done) {
        CountdownPanel::start(screen, seconds, std::move(done));
    };
    views.makeControlBar = [&settings](SessionControls& controls,
                                       QScreen* screen) -> std::unique_ptr<SessionPanel> {
        return std::make_unique<SessionControlPanel>(controls, screen, settings);
    };
    views.makeStatusItem = [](SessionControls& controls) -> std::unique_ptr<SessionStatusItem> {
        return std::make_unique<RecordingStatusItem>(controls);
    };
    return views;
}

} // namespace nembor
