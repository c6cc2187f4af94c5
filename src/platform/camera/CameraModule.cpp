#include "platform/camera/CameraModule.h"

namespace nembor {

using module::camera::call;
using module::camera::Entry;

std::vector<CameraDevice> listCameras() {
    return call<Entry::listCameras>();
}

std::expected<std::unique_ptr<CameraCapture>, CameraError>
CameraCapture::open(const CameraDevice& device, QSize preferredSize, FrameHandler onFrame) {
    return call<Entry::open>(device, preferredSize, std::move(onFrame));
}

} // namespace nembor
