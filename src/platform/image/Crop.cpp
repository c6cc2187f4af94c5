#include "platform/image/Crop.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace nembor::image {

QImage cropped(const QImage& picture, const QRect& rect) {
    if (rect.isEmpty()) return {};
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return transparentPicture(rect.size());
    return source.copy(rect); // QImage fills what lies outside with 0: transparent
}

QImage croppedExtended(const QImage& picture, const QRect& rect) {
    if (rect.isEmpty()) return {};
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return transparentPicture(rect.size());
    if (source.rect().contains(rect)) return source.copy(rect);
    QImage result = detail::newPicture(rect.width(), rect.height());
    if (result.isNull()) return {};
    // Each result pixel takes the source pixel at its position clamped into the picture.
    std::vector<int> columns(static_cast<size_t>(rect.width()));
    for (int x = 0; x < rect.width(); ++x)
        columns[static_cast<size_t>(x)] = std::clamp(rect.x() + x, 0, source.width() - 1);
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    cv::parallel_for_(cv::Range(0, rect.height()), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            const auto* in = reinterpret_cast<const quint32*>(
                source.constScanLine(std::clamp(rect.y() + y, 0, source.height() - 1)));
            auto* out = reinterpret_cast<quint32*>(bits + y * stride);
            for (int x = 0; x < rect.width(); ++x)
                out[x] = in[columns[static_cast<size_t>(x)]];
        }
    });
    return result;
}

} // namespace nembor::image
