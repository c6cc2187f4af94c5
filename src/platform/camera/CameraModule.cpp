#include "platform/camera/CameraModule.h"

#include <QDir>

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

// Needs no back-end of its own: lists through the module, and looks for device nodes here.
CameraAccess cameraAccess() {
    if (!listCameras().empty()) return CameraAccess::available;
    const QDir dev(QStringLiteral("/dev"));
    return dev.entryList({QStringLiteral("video*")}, QDir::System).isEmpty() ? CameraAccess::none
                                                                             : CameraAccess::noAccess;
}

} // namespace nembor
