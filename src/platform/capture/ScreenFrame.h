#pragma once

// One captured picture of the screen: 32-bit pixels, bytes blue, green, red, unused (QImage's
// Format_RGB32 on little-endian machines), stamped with the capture clock (CLOCK_MONOTONIC
// seconds). The pixels stay valid as long as a copy of the frame lives; a frame is cheap to copy
// and may move between threads. The capture buffer it holds goes back to its stream's pool when
// the last copy goes, so holding frames for long starves the stream (it then skips frames).

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

namespace nembor {

// What a frame of the stream shows: only `complete` frames carry a new picture.
enum class FrameStatus { complete, idle, blank, suspended, started, stopped };

struct ScreenFrame {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    double time = 0; // CLOCK_MONOTONIC seconds of the capture
    // CLOCK_MONOTONIC seconds when the picture began to be read; 0 when not known. A look held up
    // past its tick is stamped with the tick's `time` but shows the screen as it was when read.
    double readAt = 0;
    std::optional<FrameStatus> status;
    std::shared_ptr<const void> storage; // owns the bytes

    bool isValid() const { return bytes && width > 0 && height > 0 && storage; }

    // The pixels as a QImage that shares them (no copy); valid while this frame lives.
    QImage image() const { return QImage(bytes, width, height, bytesPerLine, QImage::Format_RGB32); }

    // A frame holding a copy of a picture (tests and offline sources).
    static ScreenFrame fromImage(const QImage& picture, double time) {
        auto copy = std::make_shared<QImage>(picture.convertToFormat(QImage::Format_RGB32));
        ScreenFrame frame;
        frame.bytes = copy->constBits();
        frame.width = copy->width();
        frame.height = copy->height();
        frame.bytesPerLine = int(copy->bytesPerLine());
        frame.time = time;
        frame.status = FrameStatus::complete;
        frame.storage = std::move(copy);
        return frame;
    }
};

} // namespace nembor
