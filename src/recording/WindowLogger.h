#pragma once

// Notes, ten times a second while a whole display is recorded, which application windows overlap
// the display and where, keeping a look only when the list changed; at the end it turns its looks
// into the window log ("windows.json"): boxes as fractions of the display, times of the recorded
// video with the pauses removed.
//
// Main thread only: the sampling timer runs on the Qt event loop.

#include "model/WindowLog.h"
#include "platform/input/WindowList.h"
#include "model/PauseTimeline.h"

#include <QRectF>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nembor {

class WindowLogger {
public:
    // The captured display's rectangle in the global display space, or none.
    using Area = std::function<std::optional<QRectF>()>;
    // The windows on screen, front to back.
    using Windows = std::function<std::vector<WindowInfo>()>;

    // (window id, frame in the global display space)
    using Entry = std::pair<std::uint32_t, QRectF>;

    struct Look {
        double time = 0; // seconds of the host clock
        std::vector<Entry> windows;

        // The time takes no part.
        bool sameWindows(const Look& other) const { return windows == other.windows; }
    };

    // Lists the X server's windows.
    explicit WindowLogger(Area area);
    WindowLogger(Area area, Windows windows);
    ~WindowLogger();
    WindowLogger(const WindowLogger&) = delete;
    WindowLogger& operator=(const WindowLogger&) = delete;

    // Samples at once, then every 0.1 s. Nothing when already running.
    void start();
    // Stops sampling; the looks stay.
    void stop();
    bool running() const { return timer_ != nullptr; }
    void sample();

    const std::vector<Look>& looks() const { return looks_; }
    std::optional<QRectF> lastArea() const { return lastArea_; }

    // The window log of the recording whose first frame was at `start` (host clock) and that
    // lasts `duration` seconds; none when no area was ever seen.
    std::optional<WindowLog> windowLog(const std::vector<PauseTimeline::Pause>& pauses, double start,
                                       double duration) const;

    // The windows of one sample: ordinary windows of other processes, not transparent, larger
    // than 1 × 1, overlapping the area; front to back.
    std::vector<Entry> visibleWindows(QRectF area) const;
    static std::vector<Entry> keepVisible(const std::vector<WindowInfo>& windows, QRectF area,
                                          std::int64_t ownPid);

    // The log from looks, boxes normalised against `area`.
    static WindowLog buildLog(const std::vector<Look>& looks, QRectF area,
                              const std::vector<PauseTimeline::Pause>& pauses, double start, double duration);

    static constexpr int sampleMilliseconds = 100;

private:
    Area area_;
    Windows windows_;
    std::unique_ptr<WindowList> list_;
    std::unique_ptr<QTimer> timer_;
    std::vector<Look> looks_;
    std::optional<QRectF> lastArea_;
};

} // namespace nembor
