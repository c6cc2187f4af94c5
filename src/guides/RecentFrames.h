#pragma once

// The newest screen frames of a running capture, shared between the stream that delivers them and
// the guide recorder that takes step pictures from them. Guarded by `lock`; any thread may call.
// Each frame held keeps one of the stream's capture buffers; a frame handed out stays valid after
// the store drops it.
//
// Frames taken while one of this application's overlays was on screen (OwnOverlays: the step
// flight) are not kept, so a step picture never shows the flight of an earlier step.

#include "platform/capture/OwnOverlays.h"
#include "platform/capture/ScreenFrame.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace nembor {

class RecentFrames {
public:
    struct Frame {
        ScreenFrame buffer;
        double time = 0; // capture clock seconds
    };

    // How much later than the asked time a frame may be stamped and still count as before it.
    static constexpr double allowance = 0.004;

    explicit RecentFrames(std::size_t capacity = 2) : capacity_(capacity) {}

    // Keeps the frame with its time, dropping the oldest beyond the capacity; invalid frames and
    // frames taken while an own overlay was on screen are ignored.
    void add(const ScreenFrame& frame) {
        if (!frame.isValid() || OwnOverlays::coveredAt(frame.time)) return;
        std::lock_guard guard(lock);
        frames.push_back(Frame{frame, frame.time});
        while (frames.size() > capacity_)
            frames.erase(frames.begin());
    }

    // The newest frame that shows the screen from before `time`: one read at most at `time` where
    // the frame says when it was read (a look held up past its tick shows the screen later than
    // its stamp: a key already pressed), else one stamped at most `time` + allowance. When none
    // is, the newest frame; nothing when the store is empty.
    std::optional<ScreenFrame> frame(double time) {
        std::lock_guard guard(lock);
        if (frames.empty()) return std::nullopt;
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            if (it->buffer.readAt > 0 ? it->buffer.readAt <= time : it->time <= time + allowance)
                return it->buffer;
        return frames.back().buffer;
    }

    void clear() {
        std::lock_guard guard(lock);
        frames.clear();
    }
    std::vector<Frame> snapshot() {
        std::lock_guard guard(lock);
        return frames;
    }
    std::size_t capacity() const { return capacity_; }

    std::mutex lock;
    std::vector<Frame> frames; // oldest first; guarded by lock

private:
    std::size_t capacity_;
};

} // namespace nembor
