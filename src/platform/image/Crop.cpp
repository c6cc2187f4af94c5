#include "platform/image/Crop.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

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
    // Each result pixel takes the source pixel at its position clamped into the picture: each
    // row the source row's pixels in the middle and its edge pixels carried on either side.
    const int left = std::clamp(-rect.x(), 0, rect.width());
    const int right = std::clamp(source.width() - rect.x(), left, rect.width()); // one past the middle
    const int firstColumn = std::clamp(rect.x(), 0, source.width() - 1);
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    for (int y = 0; y < rect.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(
            source.constScanLine(std::clamp(rect.y() + y, 0, source.height() - 1)));
        auto* out = reinterpret_cast<quint32*>(bits + y * stride);
        std::fill(out, out + left, in[0]);
        if (right > left) std::memcpy(out + left, in + firstColumn, std::size_t(right - left) * 4);
        std::fill(out + right, out + rect.width(), in[source.width() - 1]);
    }
    return result;
}

} // namespace nembor::image
