#include "render/FrameAverage.h"

#include "platform/image/PictureBuffer.h"

namespace nembor {

FrameAverage::FrameAverage(QSize frameSize, std::vector<std::uint16_t>& buffer)
    : size(frameSize), sums(buffer) {
    sums.resize(std::size_t(frameSize.width()) * frameSize.height() * 4);
}

void FrameAverage::add(const QImage& frame) {
    const int rowBytes = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* from = frame.constScanLine(y);
        std::uint16_t* to = sums.data() + std::size_t(y) * rowBytes;
        // The first frame sets the sums: the buffer holds whatever an earlier frame left.
        if (count == 0) {
            for (int i = 0; i < rowBytes; ++i)
                to[i] = from[i];
            continue;
        }
        // In blocks of a fixed length, which the compiler turns into vector additions.
        int i = 0;
        for (; i + block <= rowBytes; i += block)
            for (int k = 0; k < block; ++k)
                to[i + k] = std::uint16_t(to[i + k] + from[i + k]);
        for (; i < rowBytes; ++i)
            to[i] = std::uint16_t(to[i] + from[i]);
    }
    ++count;
}

QImage FrameAverage::result() const {
    QImage out(size, image::pictureFormat);
    if (out.isNull() || count < 1) return out;
    // Every rounded mean, looked up by its sum.
    const unsigned half = unsigned(count) / 2;
    std::vector<uchar> mean(std::size_t(255 * count + 1));
    for (std::size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = uchar((sum + half) / unsigned(count));
    const int rowBytes = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        uchar* to = out.scanLine(y);
        const std::uint16_t* from = sums.data() + std::size_t(y) * rowBytes;
        for (int i = 0; i < rowBytes; ++i)
            to[i] = mean[from[i]];
    }
    return out;
}

} // namespace nembor
