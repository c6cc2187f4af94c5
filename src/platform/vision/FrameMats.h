#pragma once

// OpenCV matrices of a QImage, used only by this folder's sources.

#include <QImage>
#include <QRectF>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace nembor::vision::detail {

// A copy of the frame as 8-bit BGR.
inline cv::Mat bgrOf(const QImage& frame) {
    const QImage rgb = frame.format() == QImage::Format_ARGB32_Premultiplied ||
                               frame.format() == QImage::Format_RGB32 ||
                               frame.format() == QImage::Format_ARGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_RGB32);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

inline cv::Mat grayOf(const cv::Mat& bgr) {
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// The pixel rectangle of a box in fractions (not clipped).
inline cv::Rect pixelRect(const QRectF& box, const cv::Size& size) {
    const int x0 = int(std::lround(box.left() * size.width));
    const int y0 = int(std::lround(box.top() * size.height));
    const int x1 = int(std::lround(box.right() * size.width));
    const int y1 = int(std::lround(box.bottom() * size.height));
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}

inline QRectF fractionRect(const cv::Rect2d& r, const cv::Size& size) {
    return QRectF(r.x / size.width, r.y / size.height, r.width / size.width, r.height / size.height);
}

} // namespace nembor::vision::detail
