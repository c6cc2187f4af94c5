#pragma once

// A live stream of pictures of one display or one window. Pictures are taken with MIT-SHM at
// most at the frame rate asked for, and only when XDamage says the area changed, so a still screen
// sends no frame. A window is read from its Composite pixmap, so it is captured even when covered.
// The pointer is never in the picture. A display's pictures leave this application's own windows
// out (what they cover is composed from the other windows' Composite pixmaps) wherever the X
// server offers Composite; a window recording needs Composite.
//
// Threads: the stream has a capture thread of its own; the frame and stop handlers run on it.
// start() and stop() belong to one owning thread. Each start makes a new capture thread; stop()
// waits for it, and no handler runs after stop() returns.

#include "platform/capture/CaptureError.h"
#include "platform/capture/CaptureTicks.h"
#include "platform/capture/ScreenFrame.h"

#include <QRect>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace nembor {

struct ScreenStreamSource {
    enum class Kind { display, window };
    Kind kind = Kind::display;
    std::uint32_t id = 0; // a ScreenDisplay's or ScreenWindow's id
    QRect frame;          // for a display: the area of the root window to read
};

struct ScreenStreamConfiguration {
    int width = 0; // pixels of the frames delivered; the source is scaled into them when it differs
    int height = 0;
    int framesPerSecond = 60;
    int queueDepth = 8; // capture buffers; a frame is skipped while all of them are held
};

class ScreenStream {
public:
    using FrameHandler = std::function<void(ScreenFrame)>;
    using StopHandler = std::function<void(const CaptureError&)>;

    // Connects to the X server and checks the source and its extensions; capture begins at start().
    static std::expected<std::unique_ptr<ScreenStream>, CaptureError>
    make(const ScreenStreamSource& source, const ScreenStreamConfiguration& configuration,
         FrameHandler onFrame, StopHandler onStop);
    ~ScreenStream();
    ScreenStream(const ScreenStream&) = delete;
    ScreenStream& operator=(const ScreenStream&) = delete;

    std::expected<void, CaptureError> start();
    // Stops capturing and waits for the capture thread; the stop handler is not called.
    void stop();

    // Every tick since the first start(), counted once (see CaptureTicks).
    ScreenStreamStatistics statistics() const;

    struct State;

private:
    explicit ScreenStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
