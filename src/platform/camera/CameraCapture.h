#pragma once

// A camera as a live source of pictures: V4L2 devices through FFmpeg's libavdevice, listed with
// stable ids (their /dev/v4l/by-id name). Any FFmpeg input format can stand in for a camera
// (tests use the lavfi test source).
//
// Threads: a capture reads and decodes on a thread of its own; the frame handler runs there.
// start() and stop() belong to one owning thread; no handler runs after stop() returns.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace nembor {

struct CameraDevice {
    QString uniqueId; // the /dev/v4l/by-id name, or the device path when it has none
    QString name;     // the device's own name, such as "HD Pro Webcam C920"
    QString format;   // the FFmpeg input format: "video4linux2", or "lavfi" for a stand-in
    QString url;      // what that format opens: "/dev/video0", or a lavfi graph

    bool operator==(const CameraDevice&) const = default;
};

struct CameraError {
    QString message;
};

struct CameraFrame {
    QImage image;    // Format_RGB32
    double time = 0; // CLOCK_MONOTONIC seconds when it arrived
};

// The V4L2 cameras that can capture video, by-id names first, in name order.
std::vector<CameraDevice> listCameras();

// Whether this program may use a camera: one opens (available), video device nodes exist but
// none opens for this user (noAccess), or there are none (none). Opens and closes at once.
enum class CameraAccess { available, noAccess, none };
CameraAccess cameraAccess();

class CameraCapture {
public:
    using FrameHandler = std::function<void(CameraFrame)>;

    // Opens the device, asking for `preferredSize` (a V4L2 camera that cannot gives its own).
    static std::expected<std::unique_ptr<CameraCapture>, CameraError>
    open(const CameraDevice& device, QSize preferredSize, FrameHandler onFrame);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Starts (or restarts) reading frames; the device is opened again after a stop.
    std::expected<void, CameraError> start();
    void stop();
    bool isRunning() const;

    struct State;

private:
    explicit CameraCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
