#include "platform/image/PictureBuffer.h"

#include <opencv2/core.hpp>

#include <cstring>

namespace nembor::image {

QImage toPictureFormat(const QImage& picture) {
    if (picture.isNull() || picture.format() == pictureFormat) return picture;
    return picture.convertToFormat(pictureFormat);
}

QImage transparentPicture(QSize size) {
    if (size.isEmpty()) return {};
    QImage picture(size, pictureFormat);
    if (!picture.isNull()) picture.fill(Qt::transparent);
    return picture;
}

bool reusePicture(QImage& into, QSize size) {
    if (size.isEmpty()) {
        into = QImage();
        return false;
    }
    if (into.size() != size || into.format() != pictureFormat || !into.isDetached())
        into = QImage(size, pictureFormat);
    return !into.isNull();
}

bool copyPicture(const QImage& picture, QImage& into) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || !reusePicture(into, source.size())) {
        into = QImage();
        return false;
    }
    const auto bytes = std::size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(into.scanLine(y), source.constScanLine(y), bytes);
    return true;
}

void keepWorkOnCallingThreads() {
    cv::setNumThreads(1);
}

} // namespace nembor::image
