#pragma once

// Notes, during a video recording, where the pointer is, where and with which button it is
// pressed, and when the person scrolls. Positions are fractions of the captured area (not
// clamped); times are seconds of the host clock, raw: the pointer log's assembly turns them into
// recording times.
//
// Listens to the whole screen without taking anything away from other programs. Events over this
// application's own windows (OwnWindows) are not noted. Posted (synthetic) pointer events are
// noted like a device's.
//
// Main thread only: the events arrive from the Qt event loop.

#include "model/PointerLog.h"
#include "platform/input/InputEvents.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

class RawInputMonitor;

class PointerLogger {
public:
    // The captured area's current rectangle in the global display space, or none.
    using Area = std::function<std::optional<QRectF>()>;

    explicit PointerLogger(Area area);
    ~PointerLogger();
    PointerLogger(const PointerLogger&) = delete;
    PointerLogger& operator=(const PointerLogger&) = delete;

    // Notes a first sample where the pointer is now, then listens. Nothing when already running.
    // When the screen cannot be listened to, the logger stays stopped and a later start tries
    // again.
    void start();
    // Stops listening; the lists stay.
    void stop();
    bool running() const { return monitor_ != nullptr; }

    const std::vector<PointerSample>& samples() const { return samples_; }
    const std::vector<Click>& clicks() const { return clicks_; }
    const std::vector<double>& scrolls() const { return scrolls_; }

    // Called after each noted click, when set.
    std::function<void(const Click&)> onPress;

    // Notes one event as the screen listener reports it.
    void handle(const PointerEvent& event);

    // A window's current frame in the global display space, or none when it does not exist.
    static std::optional<QRectF> windowBounds(std::uint32_t window);

    static constexpr double scrollInterval = 0.1; // seconds between two kept scrolls, at least

private:
    void record(std::optional<Click::Button> button, QPointF location, double time);

    Area area_;
    std::unique_ptr<RawInputMonitor> monitor_;
    std::vector<PointerSample> samples_;
    std::vector<Click> clicks_;
    std::vector<double> scrolls_;
};

} // namespace nembor
