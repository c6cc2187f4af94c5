#include "platform/image/PaddedPicture.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace nembor::image {

namespace {

void release(void* memory) {
    std::free(memory);
}

} // namespace

QImage paddedPicture(QSize size, QImage::Format format) {
    const QPixelFormat pixels = QImage::toPixelFormat(format);
    if (size.isEmpty() || format == QImage::Format_Invalid || pixels.bitsPerPixel() == 0) return {};
    // QImage's own line length: whole 32-bit words.
    const std::uint64_t lineBits = std::uint64_t(size.width()) * pixels.bitsPerPixel();
    const std::uint64_t stride = (lineBits + 31) / 32 * 4;
    const std::uint64_t bytes = stride * std::uint64_t(size.height());
    if (stride > std::uint64_t(std::numeric_limits<int>::max()) ||
        bytes > std::uint64_t(std::numeric_limits<qsizetype>::max()) / 2)
        return {};
    const std::size_t total = (std::size_t(bytes) + paddedPictureTail + paddedPictureAlignment - 1) /
                              paddedPictureAlignment * paddedPictureAlignment;
    auto* memory = static_cast<uchar*>(std::aligned_alloc(paddedPictureAlignment, total));
    if (!memory) return {};
    QImage picture(memory, size.width(), size.height(), qsizetype(stride), format, &release, memory);
    if (picture.isNull()) std::free(memory);
    return picture;
}

} // namespace nembor::image
