#pragma once

// Reports every mouse press anywhere on the screen while a guide is captured and clicks take
// steps: the press's location in the global display space (not normalised), its time on the host
// clock and its button. Presses on this application's own windows (OwnWindows) are not reported;
// releases, moves and wheel steps never are.
//
// Main thread only: the events arrive from the Qt event loop.

#include "model/PointerLog.h"
#include "platform/input/InputEvents.h"

#include <QPointF>

#include <functional>
#include <memory>

namespace nembor {

class RawInputMonitor;

class GuideClickMonitor {
public:
    using OnPress = std::function<void(QPointF location, double time, Click::Button button)>;

    explicit GuideClickMonitor(OnPress onPress);
    ~GuideClickMonitor();
    GuideClickMonitor(const GuideClickMonitor&) = delete;
    GuideClickMonitor& operator=(const GuideClickMonitor&) = delete;

    // Listens unless already listening; when the screen cannot be listened to, nothing is reported.
    void start();
    // Harmless when stopped.
    void stop();
    bool running() const { return monitor_ != nullptr; }

    void handle(const PointerEvent& event);

private:
    OnPress onPress_;
    std::unique_ptr<RawInputMonitor> monitor_;
};

} // namespace nembor
