#include "render/FrameAverage.h"

#include "platform/image/PictureBuffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nembor {

namespace {

// Sets the sums of one row to its bytes.
void setRow(std::uint16_t* to, const uchar* from, int bytes) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < bytes; ++i)
        to[i] = from[i];
}

// Adds the bytes of one row to its sums.
void addRow(std::uint16_t* to, const uchar* from, int bytes) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        auto* low = reinterpret_cast<__m128i*>(to + i);
        auto* high = reinterpret_cast<__m128i*>(to + i + 8);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; i < bytes; ++i)
        to[i] = std::uint16_t(to[i] + from[i]);
}

} // namespace

FrameAverage::FrameAverage(QSize frameSize, std::vector<std::uint16_t>& buffer)
    : size(frameSize), sums(buffer) {
    sums.resize(std::size_t(frameSize.width()) * frameSize.height() * 4);
}

void FrameAverage::add(const QImage& frame) {
    const int rowBytes = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        std::uint16_t* to = sums.data() + std::size_t(y) * rowBytes;
        // The first frame sets the sums: the buffer holds whatever an earlier frame left.
        if (count == 0)
            setRow(to, frame.constScanLine(y), rowBytes);
        else
            addRow(to, frame.constScanLine(y), rowBytes);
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
