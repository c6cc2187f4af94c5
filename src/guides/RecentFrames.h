#pragma once

// The newest screen frames of a running capture, shared between the stream that delivers them and
// the guide recorder that takes step pictures from them. Guarded by `lock`; any thread may call.
// Each frame held keeps one of the stream's capture buffers.

#include "platform/capture/ScreenFrame.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace nembor {

class RecentFrames {
public:
    struct Frame {
        ScreenFrame buffer;
        double time = 0; // capture clock seconds
    };

    explicit RecentFrames(std::size_t capacity = 2) : capacity_(capacity) {}

    // Keeps the frame with its time, dropping the oldest beyond the capacity; invalid frames are ignored.
    void add(const ScreenFrame& frame) {
        if (!frame.isValid()) return;
        std::lock_guard guard(lock);
        frames.push_back(Frame{frame, frame.time});
        while (frames.size() > capacity_)
            frames.erase(frames.begin());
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
