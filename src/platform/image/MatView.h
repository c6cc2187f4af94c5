#pragma once

// OpenCV views of QImage pixels, used only by this folder's sources: the rest of the code never
// sees OpenCV. A view shares the QImage's buffer (no copy); it is valid while the QImage lives
// and is not detached.

#include "platform/image/PictureBuffer.h"

#include <opencv2/core.hpp>

namespace nembor::image::detail {

// A writable 4-channel view; `picture` must be in pictureFormat. Detaches a shared QImage first.
inline cv::Mat matView(QImage& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                   static_cast<size_t>(picture.bytesPerLine()));
}

// A read-only 4-channel view (the Mat type has no const form: callers must not write to it).
inline cv::Mat constMatView(const QImage& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
                   static_cast<size_t>(picture.bytesPerLine()));
}

// A new picture of the given size in pictureFormat, pixels not initialised.
inline QImage newPicture(int width, int height) {
    return QImage(width, height, pictureFormat);
}

// Exact x / 255 rounded to nearest, for x in 0 .. 255 * 255.
inline constexpr unsigned divide255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

} // namespace nembor::image::detail
