#include "platform/camera/CameraCapture.h"

// Listing the cameras asks the V4L2 devices themselves and needs no decoder: it stays in the
// layer's library, so showing whether a camera is there does not load the capture module.

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace nembor {

namespace {

// The card name of a V4L2 device that captures video; empty when it does not.
QString captureCardName(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    v4l2_capability capability{};
    QString name;
    if (ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
        const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                    : capability.capabilities;
        if (caps & V4L2_CAP_VIDEO_CAPTURE)
            name = QString::fromUtf8(reinterpret_cast<const char*>(capability.card));
    }
    ::close(fd);
    return name;
}

} // namespace

std::vector<CameraDevice> listCameras() {
    std::vector<CameraDevice> cameras;
    QStringList seen;
    const QDir byId(QStringLiteral("/dev/v4l/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString device = link.canonicalFilePath();
        if (device.isEmpty() || seen.contains(device)) continue;
        const QString name = captureCardName(device);
        if (name.isEmpty()) continue;
        seen << device;
        cameras.push_back(CameraDevice{link.fileName(), name, QStringLiteral("video4linux2"), device});
    }
    const QDir dev(QStringLiteral("/dev"));
    for (const QFileInfo& node : dev.entryInfoList({QStringLiteral("video*")}, QDir::System, QDir::Name)) {
        const QString device = node.absoluteFilePath();
        if (seen.contains(device)) continue;
        const QString name = captureCardName(device);
        if (name.isEmpty()) continue;
        seen << device;
        cameras.push_back(CameraDevice{device, name, QStringLiteral("video4linux2"), device});
    }
    return cameras;
}

CameraAccess cameraAccess() {
    if (!listCameras().empty()) return CameraAccess::available;
    const QDir dev(QStringLiteral("/dev"));
    return dev.entryList({QStringLiteral("video*")}, QDir::System).isEmpty() ? CameraAccess::none
                                                                             : CameraAccess::noAccess;
}

} // namespace nembor
