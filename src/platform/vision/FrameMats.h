#pragma once

// OpenCV matrices of a QImage, used only by this folder's sources.

#include <QImage>
#include <QRectF>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace nembor::vision::detail {

// The frame as 8-bit grey: a copy of a grey frame, or converted straight from its 32-bit pixels
// where it has them.
inline cv::Mat grayOf(const QImage& frame) {
    if (frame.format() == QImage::Format_Grayscale8) {
        const cv::Mat view(frame.height(), frame.width(), CV_8UC1, const_cast<uchar*>(frame.constBits()),
                           static_cast<size_t>(frame.bytesPerLine()));
        return view.clone();
    }
    const QImage rgb = frame.format() == QImage::Format_ARGB32_Premultiplied ||
                               frame.format() == QImage::Format_RGB32 ||
                               frame.format() == QImage::Format_ARGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_RGB32);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat gray;
    cv::cvtColor(view, gray, cv::COLOR_BGRA2GRAY);
    return gray;
}

// The pixel rectangle of a box in fractions (not clipped). Fractions are first held within a few
// frames of the frame, so that no edge or size overflows int however far off the box lies; a
// box that is not finite gives an empty rectangle.
inline cv::Rect pixelRect(const QRectF& box, const cv::Size& size) {
    if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height()) || !std::isfinite(box.right()) || !std::isfinite(box.bottom()))
        return {};
    constexpr double reach = 4; // frames past either edge
    const auto at = [](double fraction, int pixels) {
        return int(std::lround(std::clamp(fraction, -reach, 1 + reach) * pixels));
    };
    const int x0 = at(box.left(), size.width);
    const int y0 = at(box.top(), size.height);
    const int x1 = at(box.right(), size.width);
    const int y1 = at(box.bottom(), size.height);
    return cv::Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

inline QRectF fractionRect(const cv::Rect2d& r, const cv::Size& size) {
    return QRectF(r.x / size.width, r.y / size.height, r.width / size.width, r.height / size.height);
}

} // namespace nembor::vision::detail
