#include "platform/image/PictureBuffer.h"

#include <opencv2/core.hpp>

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

void keepWorkOnCallingThreads() {
    cv::setNumThreads(1);
}

} // namespace nembor::image
